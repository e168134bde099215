// Material files through the table: every field the loader reads, reloading
// in place, cloning, texture names, and the broken files that end the
// program.
#include "hex_bytes.h"
#include "material_fixture.h"

#include "kel/materials/material_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ExitedWithCode;

// Checks material files in three stages: the writer and reader against each other and against a
// fixed byte layout, then loading into table records, then cloning, texture changes and faults on
// those records. Fixture tests write a file with Put and load it by the name Put returns. Many of
// them set userCount by hand, because a record without users is taken over by the next new name.
// File values are scaled on loading: this helper expects channels divided by 255 and an alpha of
// exactly 1, and the tests expect shininess times 128.
void ExpectColor(const MaterialColor& c, uint8_t r, uint8_t g, uint8_t b)
{
    EXPECT_FLOAT_EQ(c.r, r / 255.0f);
    EXPECT_FLOAT_EQ(c.g, g / 255.0f);
    EXPECT_FLOAT_EQ(c.b, b / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST(MaterialFileFormat, WriterAndReaderAgreeOnEveryField)
{
    const std::vector<uint8_t> bytes = EncodeMaterial(Lacquer());
    // The name follows the 48-byte header directly with its NUL, so this file is 48 + 8 + 1 = 57
    // bytes.
    ASSERT_EQ(bytes.size(), material_file::kHeaderSize + std::strlen("wood.tex") + 1);
    MaterialFileData back;
    char fault[material_file::kFaultSize] = "";
    ASSERT_TRUE(ReadMaterialFile(bytes.data(), bytes.size(), &back, fault, sizeof fault)) << fault;
    const MaterialFileData want = Lacquer();
    EXPECT_EQ(back.diffuse.r, want.diffuse.r);
    EXPECT_EQ(back.diffuse.g, want.diffuse.g);
    EXPECT_EQ(back.emission.b, want.emission.b);
    EXPECT_EQ(back.ambient.g, want.ambient.g);
    EXPECT_EQ(back.specular.b, want.specular.b);
    EXPECT_EQ(back.shininess, want.shininess);
    EXPECT_EQ(back.opacity, want.opacity);
    EXPECT_EQ(back.twoSided, want.twoSided);
    EXPECT_EQ(back.shading, want.shading);
    EXPECT_EQ(back.transparent, want.transparent);
    EXPECT_TRUE(back.hasTexture);
    EXPECT_EQ(back.textureName, want.textureName);

    MaterialFileData plain;
    // The temporary vector lives until the whole call has finished, so its data pointer stays
    // valid for the read. The stated size is the bare header, which is all an untextured file
    // needs. Since back still holds the first file's values, the check after this also shows that
    // the reader clears hasTexture.
    ASSERT_TRUE(ReadMaterialFile(EncodeMaterial(plain).data(), material_file::kHeaderSize, &back, fault, sizeof fault));
    EXPECT_FALSE(back.hasTexture);
}

TEST(MaterialFileFormat, WriterRefusesTextureNamesItCannotStore)
{
    // The explicit length 3 keeps the NUL inside the second name; built from the bare literal it
    // would be just "a". In the file a name ends at its first NUL, so such a name could not be
    // read back whole.
    for (const std::string& name : {std::string(), std::string("a\0b", 3)}) {
        MaterialFileData d;
        d.hasTexture = true;
        d.textureName = name;
        std::vector<uint8_t> bytes;
        std::string fault;
        EXPECT_FALSE(WriteMaterialFile(d, &bytes, &fault));
        EXPECT_NE(fault.find("texture name"), std::string::npos) << fault;
    }
}

// A material file written out byte by byte, so that the layout is fixed here
// and not by the writer's own constants: every field holds a value no other
// field holds.
const std::vector<uint8_t> kHandWrittenMaterial = HexBytes(
    // 0: the writer's signature "KELCMAT"; 8: ambient 01 02 03, 12: diffuse
    // 04 05 06, 16: specular 07 08 09, 20: emission 0A 0B 0C (fourth bytes
    // unused)
    "4B454C434D415400 01020300 04050600 07080900 0A0B0C00"
    // 24: shininess 0.5, 28: opacity 0.75, 32: two-sided 5, 36: shading 1
    // (flat), 40: transparent 9, 44: the texture name at 48
    "0000003F 0000403F 05000000 01000000 09000000 30000000"
    // 48: "wood.tex"
    "776F6F642E74657800");

// What kHandWrittenMaterial holds, as the writer takes it.
MaterialFileData HandWrittenMaterialData()
{
    // twoSided is 5 and transparent is 9, not 1, so that a writer or loader that reduced them to a
    // plain yes or no would be noticed.
    MaterialFileData d;
    d.ambient = {1, 2, 3};
    d.diffuse = {4, 5, 6};
    d.specular = {7, 8, 9};
    d.emission = {10, 11, 12};
    d.shininess = 0.5f;
    d.opacity = 0.75f;
    d.twoSided = 5;
    d.shading = 1;
    d.transparent = 9;
    d.hasTexture = true;
    d.textureName = "wood.tex";
    return d;
}

TEST(MaterialFileFormat, TheHandWrittenFileIsWhatTheWriterMakes)
{
    // Comparing the whole vectors also pins the bytes no field uses: the end of the signature and
    // each colour's fourth byte must be written as zero.
    EXPECT_EQ(EncodeMaterial(HandWrittenMaterialData()), kHandWrittenMaterial);
}

TEST_F(MaterialFileTest, LoaderReadsEveryField)
{
    // Works on a copy, because the constant is shared with the writer's test and must keep its
    // layout.
    std::vector<uint8_t> bytes = kHandWrittenMaterial;
    // Neither the leading bytes nor a colour's fourth byte (15: the
    // diffuse's) are read.
    std::memset(bytes.data(), 0xEE, 8);
    bytes[15] = 7;
    const int32_t index = LoadMaterial(Put("lacquer", bytes));
    const Material& m = GetMaterial(index);
    EXPECT_EQ(m.name, "lacquer");
    ExpectColor(m.ambient, 1, 2, 3);
    ExpectColor(m.diffuse, 4, 5, 6);
    ExpectColor(m.specular, 7, 8, 9);
    ExpectColor(m.emission, 10, 11, 12);
    // The file's 0.5 is scaled to 0.5 * 128 = 64, while opacity is taken over unscaled.
    EXPECT_EQ(m.shininess, 64.0f);
    EXPECT_EQ(m.opacity, 0.75f);
    EXPECT_EQ(m.twoSided, 5);
    EXPECT_EQ(m.shading, 1);
    EXPECT_EQ(m.transparent, 9);
    EXPECT_EQ(m.textureName, "wood.tex");
    EXPECT_EQ(m.textureIndex, FindTexture("wood.tex"));
    EXPECT_EQ(GetTexture(m.textureIndex).userCount, 2); // the test's and the material's
    // Loading alone does not count as use: the record stays free for takeover until someone raises
    // its count.
    EXPECT_EQ(m.userCount, 0);
}

TEST_F(MaterialFileTest, LoadingAgainOverwritesInPlace)
{
    const int32_t first = LoadMaterial(Put("m", Lacquer()));
    GetMaterial(first).userCount = 3;
    // The address is kept as well as the index, to show that the second load fills the same record
    // rather than a new one.
    const Material* record = &GetMaterial(first);

    MaterialFileData other;
    other.diffuse = {9, 8, 7};
    other.shininess = 1.0f;
    other.opacity = 0.25f;
    other.shading = 0;
    // Replaces the file on disk while the table still holds the old values, so the next two calls
    // can be told apart: finding by name leaves the record alone, loading reads the file again.
    Put("m", other);
    // Found by name: not read again.
    EXPECT_EQ(FindOrLoadMaterial("m"), first);
    ExpectColor(GetMaterial(first).diffuse, 255, 128, 0);

    EXPECT_EQ(LoadMaterial("m"), first);
    EXPECT_EQ(&GetMaterial(first), record);
    EXPECT_EQ(MaterialCount(), 1);
    const Material& m = GetMaterial(first);
    // Users who hold the index across a reload must stay counted, so the file's values replace the
    // lighting but not the count.
    EXPECT_EQ(m.userCount, 3);
    ExpectColor(m.diffuse, 9, 8, 7);
    EXPECT_EQ(m.shininess, 128.0f);
    EXPECT_EQ(m.opacity, 0.25f);
    EXPECT_EQ(m.shading, 0);
    EXPECT_EQ(m.twoSided, 0);
    EXPECT_EQ(m.transparent, 0);
    // A file without a texture leaves the material's texture as it was.
    EXPECT_EQ(m.textureName, "wood.tex");
}

TEST_F(MaterialFileTest, FindOrLoadReadsANewName)
{
    Put("fresh", Lacquer());
    const int32_t other = CreateMaterial("other");
    // Without a user, "other" would itself be taken over by "fresh", and both indices would be
    // equal.
    GetMaterial(other).userCount = 1;
    const int32_t index = FindOrLoadMaterial("fresh");
    EXPECT_NE(index, other);
    EXPECT_EQ(GetMaterial(index).shininess, 64.0f);
}

TEST_F(MaterialFileTest, TakingOverAFreeRecordStartsFromTheDefault)
{
    const int32_t loaded = LoadMaterial(Put("loaded", Lacquer()));
    const int32_t reused = CreateMaterial("next");
    // The loaded record has no users, so the new name gets its index. The checks below compare
    // against Lacquer's values, such as shininess 64 and opacity 0.75, none of which may remain.
    EXPECT_EQ(reused, loaded);
    const Material& m = GetMaterial(reused);
    EXPECT_EQ(m.name, "next");
    EXPECT_EQ(m.diffuse.r, 0.0f);
    EXPECT_EQ(m.shininess, 0.0f);
    EXPECT_EQ(m.opacity, 1.0f);
    EXPECT_EQ(m.transparent, 0);
    EXPECT_TRUE(m.textureName.empty());
}

TEST_F(MaterialFileTest, CloneCopiesLightingAndTextureName)
{
    const int32_t source = LoadMaterial(Put("src", Lacquer()));
    // Holding the source forces the copy into a record of its own. The count of 2 also shows that
    // a clone starts at 0 users and leaves the source's count alone.
    GetMaterial(source).userCount = 2;
    const int32_t copy = CloneMaterial(source, "src#flat_mirror");
    ASSERT_NE(copy, source);
    const Material& c = GetMaterial(copy);
    EXPECT_EQ(c.name, "src#flat_mirror");
    ExpectColor(c.ambient, 10, 20, 30);
    ExpectColor(c.diffuse, 255, 128, 0);
    ExpectColor(c.specular, 1, 2, 3);
    ExpectColor(c.emission, 40, 0, 255);
    EXPECT_EQ(c.shininess, 64.0f);
    EXPECT_EQ(c.opacity, 0.75f);
    EXPECT_EQ(c.twoSided, 1);
    EXPECT_EQ(c.shading, 1);
    EXPECT_EQ(c.transparent, 1);
    EXPECT_EQ(c.textureName, "wood.tex");
    EXPECT_EQ(c.userCount, 0);
    EXPECT_EQ(GetMaterial(source).userCount, 2);
}

TEST_F(MaterialFileTest, CloneOfAnUntexturedSourceKeepsTheCopysTexture)
{
    MaterialFileData plain;
    plain.diffuse = {50, 60, 70};
    const int32_t source = LoadMaterial(Put("plain", plain));
    // The source must be held before the next load, or "target" would take over its record.
    GetMaterial(source).userCount = 1;
    const int32_t target = LoadMaterial(Put("target", Lacquer()));
    GetMaterial(target).userCount = 1;
    // The name already exists, so the clone writes into that record and keeps its count. Lighting
    // is replaced, shininess going from 64 to 0, but a source without a texture does not remove
    // the one already there.
    EXPECT_EQ(CloneMaterial(source, "target"), target);
    ExpectColor(GetMaterial(target).diffuse, 50, 60, 70);
    EXPECT_EQ(GetMaterial(target).shininess, 0.0f);
    EXPECT_EQ(GetMaterial(target).textureName, "wood.tex");
    EXPECT_EQ(GetMaterial(target).userCount, 1);
}

TEST_F(MaterialFileTest, CloneTakesTheSourcesValuesBeforeChoosingTheRecord)
{
    // The source has no users, so the copy's new name takes its record over.
    const int32_t source = LoadMaterial(Put("unheld", Lacquer()));
    const int32_t copy = CloneMaterial(source, "copy");
    // Source and copy are one record here. Had the values been read only after the takeover reset
    // it, the colour would be black and the texture name empty.
    EXPECT_EQ(copy, source);
    EXPECT_EQ(GetMaterial(copy).name, "copy");
    ExpectColor(GetMaterial(copy).diffuse, 255, 128, 0);
    EXPECT_EQ(GetMaterial(copy).textureName, "wood.tex");
}

TEST_F(MaterialFileTest, CloneOfAnIndexOutsideTheTableCopiesTheDefault)
{
    // No material has been created yet, so 42 is out of range and reads as the default material.
    const int32_t copy = CloneMaterial(42, "from nothing");
    const Material& c = GetMaterial(copy);
    EXPECT_EQ(c.name, "from nothing");
    EXPECT_EQ(c.diffuse.a, 1.0f);
    EXPECT_EQ(c.opacity, 1.0f);
    EXPECT_TRUE(c.textureName.empty());
}

TEST_F(MaterialFileTest, SetMaterialTextureKeepsOrClearsTheName)
{
    const int32_t m = CreateMaterial("m");
    SetMaterialTexture(m, "stone.tex");
    EXPECT_EQ(GetMaterial(m).textureName, "stone.tex");
    EXPECT_EQ(GetMaterial(m).textureIndex, FindTexture("stone.tex"));

    // Giving the texture up without a new name leaves nothing to bind.
    GetMaterial(m).textureIndex = 5;
    SetMaterialTexture(m, nullptr);
    EXPECT_TRUE(GetMaterial(m).textureName.empty());
    EXPECT_EQ(GetMaterial(m).textureIndex, -1);

    // The default material never takes a texture.
    SetMaterialTexture(-1, "stone.tex");
    // Only record 0 exists, so 7 is as far outside as -1. Every such index reads the one shared
    // default material, and a texture stored there would show up for all of them.
    SetMaterialTexture(7, "stone.tex");
    EXPECT_TRUE(DefaultMaterial().textureName.empty());
}

TEST_F(MaterialFileTest, FindMaterialByTextureGivesTheLowestIndex)
{
    for (const char* name : {"a", "b", "c", "d"}) {
        // Each record is held at once, so the four names get indices 0 to 3 instead of reusing
        // record 0.
        GetMaterial(CreateMaterial(name)).userCount = 1;
    }
    GetMaterial(3).textureIndex = 5;
    // Set after record 3, so that the expected 1 comes from the lowest index and not from the
    // order of assignment.
    GetMaterial(1).textureIndex = 5;
    GetMaterial(2).textureIndex = 6;
    EXPECT_EQ(FindMaterialByTexture(5), 1);
    EXPECT_EQ(FindMaterialByTexture(6), 2);
    EXPECT_EQ(FindMaterialByTexture(9), -1);
    // Records without a texture hold -1, so searching for -1 finds the first untextured one, here
    // record 0.
    EXPECT_EQ(FindMaterialByTexture(-1), 0);
}

// One broken file: the name it is written under, its content, and the fault text the loader must
// print. The fault is used as part of a regular expression.
struct BrokenFile {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
};

// Returns a copy with the texture offset replaced, lowest byte first: 48 becomes 30 00 00 00. The
// caller's bytes stay as they were, so one plain file serves several cases.
std::vector<uint8_t> WithTextureOffset(std::vector<uint8_t> bytes, uint32_t offset)
{
    for (int i = 0; i < 4; ++i) {
        bytes[material_file::kTextureOffsetOffset + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    return bytes;
}

TEST_F(MaterialFileTest, BrokenFilesEndTheProgramNamingFileAndFault)
{
    const std::vector<uint8_t> plain = EncodeMaterial(MaterialFileData{});
    std::vector<uint8_t> unended = EncodeMaterial(Lacquer());
    // Leaves 56 bytes: the offset 48 is still inside the file, but the name runs to its end
    // without a terminator.
    unended.pop_back(); // the name's NUL
    // The cases sit on the limits: 47 bytes is one short of a header, and offset 48 in a 48-byte
    // file is the first position outside it. The offset near the top of the 32-bit range would
    // wrap to a small number if a little were added to it in 32 bits.
    const BrokenFile cases[] = {
        {"empty", {}, "0 bytes, shorter than the 48-byte header"},
        {"short", std::vector<uint8_t>(plain.begin(), plain.end() - 1), "47 bytes, shorter than the 48-byte header"},
        {"at_end", WithTextureOffset(plain, 48), "texture name offset 48 does not lie inside its 48 bytes"},
        {"far", WithTextureOffset(plain, 0xFFFFFFF0u),
         "texture name offset 4294967280 does not lie inside its 48 bytes"},
        {"unended", unended, "texture name at offset 48 has no end inside its 56 bytes"},
    };
    for (const BrokenFile& broken : cases) {
        SCOPED_TRACE(broken.name);
        Put(broken.name, broken.bytes);
        // The load runs in a child process, so its exit does not end the loop. The expected text
        // is searched for in what the child prints to standard error.
        EXPECT_EXIT(LoadMaterial(broken.name), ExitedWithCode(1),
                    std::string("Bad material file \"") + broken.name + "\": " + broken.fault);
    }
}

TEST_F(MaterialFileTest, MissingFileEndsTheProgram)
{
    // The anchors require this line to be the entire error output. The second check shows that
    // finding by name ends the same way once it has to load.
    EXPECT_EXIT(LoadMaterial("nowhere"), ExitedWithCode(1), "^Material file not found: \"nowhere\"\n$");
    EXPECT_EXIT(FindOrLoadMaterial("nowhere"), ExitedWithCode(1), "Material file not found");
}

} // namespace
