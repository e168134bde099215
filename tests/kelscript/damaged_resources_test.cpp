// Every loader on an archive entry that the library refuses as damaged (its
// packed data does not decode to its size): the message names the file and
// says the entry is damaged, never that the file is missing.
#include "script_fixture.h"

#include "archive_writer.h"
#include "kel/materials/texture_file.h"
#include "rpk/archive_format.h"
#include "rpk/rpk.h"

#include <functional>

namespace {

using ::testing::ExitedWithCode;

// A texture file that names the image "damaged.png".
Bytes TextureNamingDamagedImage()
{
    TextureFileData texture;
    texture.width = 4;
    texture.height = 4;
    texture.hasImageName = true;
    texture.imageName = "damaged.png";
    std::vector<uint8_t> bytes;
    std::string fault;
    EXPECT_TRUE(WriteTextureFile(texture, &bytes, &fault)) << fault;
    return bytes;
}

TEST_F(ScriptTest, ADamagedEntryIsToldAsDamagedByEveryLoader)
{
    // Each damaged entry's stream claims one byte more than its entry holds.
    const std::vector<ArchiveInput> inputs = {
        {".\\damaged.TSB", TextBytes("a script's bytes, whatever they are")},
        {"damaged.mesh", TextBytes("a mesh file's bytes, whatever they are")},
        {"damaged.mat", TextBytes("a material file's bytes, whatever they are")},
        {"damaged.tex", TextBytes("a texture file's bytes, whatever they are")},
        {"damaged.png", TextBytes("an image's bytes, whatever they are")},
        {"good.tex", TextureNamingDamagedImage()},
    };
    Bytes image = *BuildArchive(inputs, true);
    for (size_t i = 0; i + 1 < inputs.size(); ++i) {
        const uint32_t data = GetU32LE(&image[RecordOffset(i) + 20]);
        PutU32LE(&image[data], GetU32LE(&image[data]) + 1);
    }
    PutFile(dir.Path("damaged.rpk"), image);
    ASSERT_EQ(AddResFile("damaged.rpk"), 1);

    const std::string damaged = "its archive entry is damaged";
    const struct {
        const char* what;
        std::function<void()> load;
        std::string message;
    } cases[] = {
        {"script", [] { RunScript(".\\damaged.TSB"); }, "Bad script \".\\damaged.TSB\": " + damaged},
        {"mesh", [] { FindOrLoadMesh("damaged.mesh"); }, "Bad mesh file \"damaged.mesh\": " + damaged},
        {"material", [] { LoadMaterial("damaged.mat"); }, "Bad material file \"damaged.mat\": " + damaged},
        {"texture", [] { FindOrLoadTexture("damaged.tex"); }, "Bad texture file \"damaged.tex\": " + damaged},
        {"image", [] { FindOrLoadTexture("good.tex"); },
         "Bad texture file \"good.tex\": its image \"damaged.png\": " + damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.load(), ExitedWithCode(1), Literal(c.message));
    }
    EXPECT_EQ(ReleaseResFile("damaged.rpk"), 1);
}

} // namespace
