// Opcodes 28 (FindMaterial) and 29 (LoadMaterial) through compiled scripts.
#include "script_fixture.h"

#include "kel/materials/material_file.h"

#include <string>
#include <vector>

namespace {

// Drives the material table through whole scripts: a test writes a material file into its folder,
// runs a script that names it, then reads the table back. The table is shared by the tests of the
// process, so it is emptied before and after each one; counts and GetMaterial(0) rely on that.
class MaterialScriptTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ResetMaterials();
    }
    void TearDown() override
    {
        ResetMaterials();
        ScriptTest::TearDown();
    }

    void PutMaterial(const std::string& name, const MaterialFileData& data)
    {
        std::vector<uint8_t> bytes;
        std::string fault;
        ASSERT_TRUE(WriteMaterialFile(data, &bytes, &fault)) << fault;
        PutFile(dir.Path(name), bytes);
    }
};

TEST_F(MaterialScriptTest, FindCreatesOnceAndLoadFillsTheSameRecord)
{
    MaterialFileData gold;
    gold.diffuse = {255, 200, 0};
    gold.shininess = 0.25f;
    gold.transparent = 1;
    PutMaterial("gold.mat", gold);

    ScriptBuilder script;
    const uint32_t goldName = script.String("gold.mat");
    // Three instructions with one name must leave one record: the second find meets the first's,
    // and the load fills it in place.
    script.Op(28, {goldName}).Op(28, {goldName}).Op(29, {goldName}).End();
    ASSERT_EQ(0, Run(script));

    ASSERT_EQ(MaterialCount(), 1);
    const Material& m = GetMaterial(0);
    EXPECT_EQ(m.name, "gold.mat");
    EXPECT_FLOAT_EQ(m.diffuse.g, 200 / 255.0f);
    // The file's 0.25 is held as 32 in the record, 128 times as much.
    EXPECT_EQ(m.shininess, 32.0f);
    EXPECT_EQ(m.transparent, 1);

    // A record nobody holds goes to the next new name.
    ScriptBuilder next;
    next.Op(28, {next.String("plain")}).End();
    ASSERT_EQ(0, Run(next, "next.TSB"));
    ASSERT_EQ(MaterialCount(), 1);
    EXPECT_EQ(GetMaterial(0).name, "plain");
    // The 32 left by gold.mat must not show through in the reused record.
    EXPECT_EQ(GetMaterial(0).shininess, 0.0f);
}

TEST_F(MaterialScriptTest, LoadOfAMissingFileIsFatal)
{
    ScriptBuilder script;
    script.Op(29, {script.String("absent.mat")}).End();
    EXPECT_EXIT(Run(script), ::testing::ExitedWithCode(1),
                "^" +
                    Literal(
                        "Material file not found: \"absent.mat\" (script \".\\test.TSB\", instruction at offset 0)") +
                    "\n$");
}

} // namespace
