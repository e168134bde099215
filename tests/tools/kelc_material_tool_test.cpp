// `kelc material` and the material dump as a user runs them; the files
// loaded back through the engine's material loader.
#include "kel/kel_base.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

// The tool is run by its path in the build directory, so a kelc installed elsewhere on the machine
// is not picked up.
const std::string kKelc = std::string(TOLVEX_BIN_DIR) + "/kelc";

// Fixture for tests that work with bare file names. Each test writes its input into dir_, runs
// kelc from there, and loads the result into this process's material table. The command line and
// LoadBack can use the same relative name because the working directory is the temporary one.
class KelcMaterialTool : public ::testing::Test {
protected:
    // cwd_ is built from dir_.Root(), so dir_ must be constructed first. Members are constructed
    // in the order they are declared, whatever order an initialiser list uses.
    KelcMaterialTool()
        : cwd_(dir_.Root())
    {
    }
    // The textures the descriptions name stand in the table (kind 0), so
    // that loading a material back needs no texture files.
    void SetUp() override
    {
        // The material and texture tables belong to the process, not to the fixture. They are
        // emptied before and after each test, so that a name loaded by one test is not found by
        // the next.
        ResetMaterials();
        ResetTextures();
        // The third name is .\tex\wood.tex once the C++ escapes are read; the backslash test loads
        // materials that refer to it.
        for (const char* name : {"wood.tex", "brass.tex", ".\\tex\\wood.tex"}) {
            AddTextureUser(CreateTexture(name, 0)); // held, so the next does not take it over
        }
    }
    void TearDown() override
    {
        ResetMaterials();
        ResetTextures();
    }

    ToolRun Kelc(const std::string& arguments) { return RunTool(dir_, kKelc, arguments); }
    // Loads by a name relative to the working directory. The tests finish reading one material
    // before they load the next, so none depends on an earlier reference staying good.
    const Material& LoadBack(const char* name) { return GetMaterial(LoadMaterial(name)); }

    // Must stay declared above cwd_: it is then constructed before cwd_ and destroyed after it, so
    // the working directory is released while the directory object still exists.
    TempDir dir_;
    ScopedCwd cwd_;
};

// Takes the colour as bytes because that is the precision the file keeps: 51 is expected as 51 /
// 255 = 0.2. A failure is reported at the lines in here, so the values, not the line, tell which
// colour was wrong.
void ExpectColor(const MaterialColor& c, int r, int g, int b)
{
    EXPECT_FLOAT_EQ(c.r, static_cast<float>(r) / 255.0f);
    EXPECT_FLOAT_EQ(c.g, static_cast<float>(g) / 255.0f);
    EXPECT_FLOAT_EQ(c.b, static_cast<float>(b) / 255.0f);
}

// Covers both comment styles, a comment after a value, indentation, a blank line, settings without
// a value and both colour notations. Emission is left out on purpose for the tests: it has to come
// back as black.
const char kLacquer[] = "# red lacquer\n"
                        "ambient 0.2 0.1 0      // rounded to bytes: 51 26 0\n"
                        "diffuse #FF8000 # orange\n"
                        "  specular 1 1 1\n"
                        "\n"
                        "shininess 0.5\n"
                        "opacity 0.75\n"
                        "two-sided\n"
                        "flat\n"
                        "transparent yes\n"
                        "texture \"wood.tex\"\n";

TEST_F(KelcMaterialTool, DescriptionCompilesToWhatTheEngineLoads)
{
    PutFile(dir_.Path("lacquer.txt"), kLacquer);
    const ToolRun run = Kelc("material lacquer.txt -o lacquer");
    ASSERT_EQ(run.status, 0) << run.err;
    const Material& m = LoadBack("lacquer");
    ExpectColor(m.ambient, 51, 26, 0);
    ExpectColor(m.diffuse, 255, 128, 0);
    ExpectColor(m.specular, 255, 255, 255);
    ExpectColor(m.emission, 0, 0, 0);
    // The description gives shininess from 0 to 1 and the engine holds it from 0 to 128, so 0.5
    // becomes 64. Both numbers are exact in binary, which is why plain equality will do.
    EXPECT_EQ(m.shininess, 64.0f);
    EXPECT_EQ(m.opacity, 0.75f);
    EXPECT_EQ(m.twoSided, 1);
    EXPECT_EQ(m.shading, 1);
    EXPECT_EQ(m.transparent, 1);
    EXPECT_EQ(m.textureName, "wood.tex");

    // Nothing given: the default material.
    PutFile(dir_.Path("empty.txt"), "# nothing\n");
    // A file holding nothing but a comment is valid input and gives status 0, not an error.
    ASSERT_EQ(Kelc("material empty.txt -o empty").status, 0);
    const Material& e = LoadBack("empty");
    ExpectColor(e.diffuse, 0, 0, 0);
    EXPECT_EQ(e.opacity, 1.0f);
    EXPECT_EQ(e.shading, 0);
    EXPECT_EQ(e.twoSided, 0);
    EXPECT_TRUE(e.textureName.empty());
}

TEST_F(KelcMaterialTool, DumpPrintsEveryFieldAndCompilesBack)
{
    PutFile(dir_.Path("lacquer.txt"), kLacquer);
    ASSERT_EQ(Kelc("material lacquer.txt -o lacquer").status, 0);
    const ToolRun dump = Kelc("dump lacquer");
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The dump writes the fields in a fixed order, including those the description left out, such
    // as emission. The ambient 0.2 0.1 0 shows as bytes 51 26 0, which is #331A00. Of the 57
    // bytes, 48 are the header, leaving 9 for the 8-character texture name.
    EXPECT_EQ(dump.out, "# material file, 57 bytes\n"
                        "ambient #331A00\n"
                        "diffuse #FF8000\n"
                        "specular #FFFFFF\n"
                        "emission #000000\n"
                        "shininess 0.5\n"
                        "opacity 0.75\n"
                        "two-sided yes\n"
                        "flat\n"
                        "transparent yes\n"
                        "texture \"wood.tex\"\n");
    // The dump's first line starts with #, so the whole output is itself a valid description and
    // can be fed back unedited.
    PutFile(dir_.Path("again.txt"), dump.out);
    ASSERT_EQ(Kelc("material again.txt -o again").status, 0);
    // Compares every byte, not just the printed fields. Colours are dumped as bytes, so compiling
    // them again rounds nothing a second time.
    EXPECT_EQ(GetFile(dir_.Path("again")), GetFile(dir_.Path("lacquer")));

    // Without kelc's signature a file is still dumped as a material when its
    // name ends in .mat; a broken one is reported as such.
    Bytes unsigned_ = GetFile(dir_.Path("lacquer"));
    // Only the first 8 bytes are cleared. The upper-case .MAT below also checks that the ending is
    // matched without regard to case.
    std::fill(unsigned_.begin(), unsigned_.begin() + 8, 0);
    PutFile(dir_.Path("plain.MAT"), unsigned_);
    const ToolRun plain = Kelc("dump plain.MAT");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, dump.out);
    PutFile(dir_.Path("short.mat"), Bytes(20, 0));
    const ToolRun broken = Kelc("dump short.mat");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "kelc: bad material file \"short.mat\": 20 bytes, shorter than the 48-byte header\n");
}

// Each material has its own job: brass sets every value and has a map option before the file name,
// glass gives opacity through Tr and an Ns that is too large, and solid has colour values outside
// 0 to 1 and no opacity.
const char kMtl[] = "# two materials\n"
                    "newmtl brass\n"
                    "Ka 0.1 0.2 0.3\n"
                    "Kd 1 0.5 0\n"
                    "Ks 0.5 0.5 0.5\n"
                    "Ke 0 0 1\n"
                    "Ns 250\n"
                    "d 0.5\n"
                    "map_Kd -bm 1 brass.tex\n"
                    "newmtl glass\n"
                    "Kd 0 1 0\n"
                    "Ns 4000\n"
                    "Tr 0.25\n"
                    "newmtl solid\n"
                    "Kd 2 -1 0.5\n";

TEST_F(KelcMaterialTool, MtlMaterialsChosenByName)
{
    PutFile(dir_.Path("set.mtl"), kMtl);
    ASSERT_EQ(Kelc("material set.mtl --name brass -o brass").status, 0);
    const Material& brass = LoadBack("brass");
    ExpectColor(brass.ambient, 26, 51, 77);
    ExpectColor(brass.diffuse, 255, 128, 0);
    ExpectColor(brass.specular, 128, 128, 128);
    ExpectColor(brass.emission, 0, 0, 255);
    // Ns runs from 0 to 1000 and is scaled to the engine's 0 to 128: 250 / 1000 = 0.25, and 0.25 *
    // 128 = 32.
    EXPECT_FLOAT_EQ(brass.shininess, 0.25f * 128.0f);
    EXPECT_EQ(brass.opacity, 0.5f);
    // The MTL text has no line for this flag. It follows from the opacity: d 0.5 sets it here,
    // while solid, with opacity 1, leaves it at 0.
    EXPECT_EQ(brass.transparent, 1);
    EXPECT_EQ(brass.textureName, "brass.tex");

    ASSERT_EQ(Kelc("material set.mtl --name glass -o glass").status, 0);
    const Material& glass = LoadBack("glass");
    EXPECT_EQ(glass.shininess, 128.0f); // Ns above 1000 is clamped
    EXPECT_EQ(glass.opacity, 0.75f);    // 1 - Tr
    EXPECT_TRUE(glass.textureName.empty());

    ASSERT_EQ(Kelc("material set.mtl --name solid -o solid").status, 0);
    const Material& solid = LoadBack("solid");
    ExpectColor(solid.diffuse, 255, 0, 128); // clamped to 0..1
    EXPECT_EQ(solid.opacity, 1.0f);
    EXPECT_EQ(solid.transparent, 0);

    // Without --name a file of several materials is refused, and the message lists the names in
    // file order so that the user can pick one.
    const ToolRun several = Kelc("material set.mtl -o any");
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(several.err, "kelc: set.mtl: 3 materials (brass, glass, solid); choose one with --name\n");
    const ToolRun missing = Kelc("material set.mtl --name steel -o any");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kelc: set.mtl: no material named \"steel\"\n");
    // Both failed runs above were given the output name any, so this one check covers them both.
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("any")));

    // With a single material no --name is needed. The upper-case ending must still select the MTL
    // reader.
    PutFile(dir_.Path("one.MTL"), "newmtl only\nKd 0 0 1\n");
    ASSERT_EQ(Kelc("material one.MTL -o only").status, 0);
    ExpectColor(LoadBack("only").diffuse, 0, 0, 255);
}

TEST_F(KelcMaterialTool, DescriptionErrorsNameFileAndLine)
{
    // The text is a std::string, not a char pointer, because the last case holds a NUL byte in the
    // middle; its length of 14 is passed explicitly, or the text would end at that byte.
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"diffuse #FF8000\nglow 1\n", "in.txt:2: unknown setting \"glow\""},
        {"ambient 0.5 0.5\n", "in.txt:1: ambient needs three numbers from 0 to 1 or #RRGGBB"},
        {"specular 1.5 0 0\n", "in.txt:1: specular needs three numbers from 0 to 1 or #RRGGBB"},
        {"emission #12345\n", "in.txt:1: emission needs three numbers from 0 to 1 or #RRGGBB"},
        {"# header\n\nshininess 64\n", "in.txt:3: shininess needs one number from 0 to 1"},
        {"opacity -0.1\n", "in.txt:1: opacity needs one number from 0 to 1"},
        {"two-sided maybe\n", "in.txt:1: two-sided takes nothing, yes or no"},
        {"flat\nsmooth\n", "in.txt:2: the shading is given twice (first on line 1)"},
        {"opacity 1\r\nopacity 0.5\r\n", "in.txt:2: opacity is given twice (first on line 1)"},
        {"texture wood.tex\n", "in.txt:1: texture needs a quoted, non-empty name (or - for none)"},
        {"texture \"\"\n", "in.txt:1: texture needs a quoted, non-empty name (or - for none)"},
        {"texture \"wood.tex\n", "in.txt:1: the quoted name has no closing \""},
        {"texture \"a\\b.tex\"\n", "in.txt:1: unknown escape \\b in the quoted name (write \\\\ for a backslash)"},
        {"texture \"a\\\n", "in.txt:1: the quoted name has no closing \""},
        {std::string("texture \"a\0b\"\n", 14), "in.txt:1: a quoted name cannot hold a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutFile(dir_.Path("in.txt"), c.text);
        const ToolRun run = Kelc("material in.txt -o out");
        EXPECT_EQ(run.status, 1);
        // The whole error output is compared, so a second message or a usage text after the first
        // would fail the test.
        EXPECT_EQ(run.err, std::string("kelc: ") + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir_.Path("out")));
    }
}

TEST_F(KelcMaterialTool, BackslashesInNamesAreKept)
{
    // Windows-style texture names: "\\" in a description, as written in MTL.
    PutFile(dir_.Path("in.txt"), "texture \".\\\\tex\\\\wood.tex\"\n");
    // After C++ unescaping the file holds doubled backslashes, which the description reader turns
    // into single ones. The dump has to double them again, or its output could not be compiled
    // back.
    ASSERT_EQ(Kelc("material in.txt -o wood").status, 0);
    EXPECT_EQ(LoadBack("wood").textureName, ".\\tex\\wood.tex");
    const ToolRun dump = Kelc("dump wood");
    EXPECT_NE(dump.out.find("texture \".\\\\tex\\\\wood.tex\"\n"), std::string::npos) << dump.out;

    // In MTL a backslash is an ordinary character and is not doubled. The three numbers after -s
    // belong to the option and must not end up in the texture name.
    PutFile(dir_.Path("in.mtl"), "newmtl w\nmap_Kd -s 1 1 1 .\\tex\\wood.tex\n");
    ASSERT_EQ(Kelc("material in.mtl -o mtlwood").status, 0);
    EXPECT_EQ(LoadBack("mtlwood").textureName, ".\\tex\\wood.tex");
}

TEST_F(KelcMaterialTool, MtlErrorsNameTheFileAndLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Numbers must be finite and use up the whole word: 1e999 overflows, nan is refused and 0.5x
    // has a tail. A colour takes 1 or 3 numbers, so 2 is an error. The last case has no line
    // number because the fault lies in the file as a whole.
    const Case cases[] = {
        {"newmtl a\nKd abc\n", "in.mtl:2: bad number 'abc' in Kd"},
        {"newmtl a\nKd 1 0.5\n", "in.mtl:2: Kd needs 1 or 3 numbers, got 2"},
        {"newmtl a\nKs 1 1 1e999\n", "in.mtl:2: bad number '1e999' in Ks"},
        {"newmtl a\nNs\n", "in.mtl:2: Ns needs 1 number, got 0"},
        {"newmtl a\nd 0.5x\n", "in.mtl:2: bad number '0.5x' in d"},
        {"newmtl a\nTr nan\n", "in.mtl:2: bad number 'nan' in Tr"},
        {"newmtl a\nmap_Kd -bm\n", "in.mtl:2: map_Kd needs a file name"},
        {"newmtl a\nmap_Kd -bm x file.tex\n", "in.mtl:2: bad number 'x' in map_Kd -bm"},
        {"Kd 1 1 1\nnewmtl a\n", "in.mtl:1: Kd comes before any newmtl"},
        {"newmtl\n", "in.mtl:1: newmtl needs a name"},
        {"# nothing\n", "in.mtl: no material (newmtl) in the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutFile(dir_.Path("in.mtl"), c.text);
        const ToolRun run = Kelc("material in.mtl -o out");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("kelc: ") + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir_.Path("out")));
    }
}

// Status 2 means the command line itself is wrong and comes with the usage text; status 1 means
// the command was understood but its input failed, as with the absent file at the end. Giving
// --name with a description counts as a wrong command line.
TEST_F(KelcMaterialTool, WrongCommandLinesExitWithStatus2)
{
    PutFile(dir_.Path("in.txt"), "flat\n");
    for (const char* arguments : {"material in.txt", "material -o out", "material in.txt --name a -o out",
                                  "material in.txt other.txt -o out", "material in.txt -o out --bogus"}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = Kelc(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: kelc material IN -o OUT [--name NEWMTL]"), std::string::npos) << run.err;
    }
    const ToolRun absent = Kelc("material nowhere.txt -o out");
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err, "kelc: cannot read \"nowhere.txt\"\n");
}

} // namespace
