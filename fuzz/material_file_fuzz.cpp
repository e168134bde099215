// Material file loader: the input becomes a loose material file, which the
// table loads over a record first filled from a known sound file of the same
// name. Nothing is drawn. Beyond not crashing, the loader's promises are
// checked:
//   - it accepts exactly the files CheckMaterialFile accepts, and then holds
//     what ReadMaterialFile decodes (colours / 255, shininess x 128), in the
//     same record with its user count kept;
//   - a refused file ends through FatalError with `Bad material file "NAME":
//     FAULT` and leaves the record as the sound file made it;
//   - either way the resource has been given back.
//
// FatalError cannot return, so the shell installed here leaves it by longjmp
// back to the target. That is sound because the loader reports faults from
// frames that own nothing needing destruction (the message is a static
// string, the resource is released first); the record CreateMaterial made
// belongs to the table, which is emptied for every input.
#include "kel/kel_base.h"
#include "kel/materials/material_file.h"
#include "kel/materials/material_table.h"
#include "kel/materials/texture_table.h"
#include "rpk/rpk.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::jmp_buf fatalJump;

class JumpingShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override
    {
        message = text;
        std::longjmp(fatalJump, 1);
    }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return 0; }

    std::string message;
};

JumpingShell shell;

void Check(bool promise, const char* what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

const std::string& MaterialPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/material-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        SetEngineShell(&shell);
        return std::string(name);
    }();
    return path;
}

void PutFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::abort();
    }
}

// LoadMaterial; false when it ended through FatalError.
bool TryLoad(const char* name, int32_t* index)
{
    if (setjmp(fatalJump) != 0) {
        return false;
    }
    *index = LoadMaterial(name);
    return true;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Holds(const Material& m, const MaterialFileData& d)
{
    auto color = [](const MaterialColor& c, const MaterialFileData::Rgb& rgb) {
        return SameBits(c.r, rgb.r / 255.0f) && SameBits(c.g, rgb.g / 255.0f) && SameBits(c.b, rgb.b / 255.0f) &&
               c.a == 1.0f;
    };
    return color(m.ambient, d.ambient) && color(m.diffuse, d.diffuse) && color(m.specular, d.specular) &&
           color(m.emission, d.emission) && SameBits(m.shininess, d.shininess * 128.0f) &&
           SameBits(m.opacity, d.opacity) && m.twoSided == static_cast<int32_t>(d.twoSided) &&
           m.shading == static_cast<int32_t>(d.shading) && m.transparent == static_cast<int32_t>(d.transparent);
}

MaterialFileData Sound()
{
    MaterialFileData d;
    d.diffuse = {200, 100, 50};
    d.shininess = 0.5f;
    d.opacity = 0.5f;
    d.hasTexture = true;
    d.textureName = "sound.tex";
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = MaterialPath();
    const char* name = path.c_str();
    ResetMaterials();
    // The textures the materials name stand in the table already (kind 0,
    // nothing to load): this target is about material files.
    ResetTextures();
    CreateTexture(Sound().textureName.c_str(), 0);

    std::vector<uint8_t> sound;
    std::string writeFault;
    Check(WriteMaterialFile(Sound(), &sound, &writeFault), "the writer stores the sound material");
    PutFile(path, sound.data(), sound.size());
    int32_t index = -1;
    Check(TryLoad(name, &index) && index == 0, "the sound file loads into the first record");
    GetMaterial(index).userCount = 5;

    PutFile(path, data, size);
    MaterialFileData expected;
    char fault[material_file::kFaultSize] = "";
    const bool accepted = ReadMaterialFile(data, size, &expected, fault, sizeof fault);
    if (accepted && expected.hasTexture) {
        CreateTexture(expected.textureName.c_str(), 0);
    }
    int32_t again = -1;
    const bool loaded = TryLoad(name, &again);
    Check(loaded == accepted, "the loader accepts exactly the files the check accepts");
    Check(ReleaseRes(name) == 0, "the resource was given back");
    Check(MaterialCount() == 1, "loading again adds no record");

    const Material& m = GetMaterial(0);
    Check(m.name == path && m.userCount == 5, "the record keeps its name and user count");
    if (loaded) {
        Check(again == 0, "loading again returns the same index");
        Check(Holds(m, expected), "the record holds what the file says");
        Check(m.textureName == (expected.hasTexture ? expected.textureName : std::string("sound.tex")),
              "the texture name is the file's, or the old one when the file names none");
    } else {
        Check(shell.message == "Bad material file \"" + path + "\": " + fault,
              "the fault names the file and the fault");
        Check(Holds(m, Sound()) && m.textureName == "sound.tex", "a refused file leaves the record as it was");
    }
    return 0;
}
