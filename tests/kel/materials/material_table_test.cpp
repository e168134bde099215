// The material table: creation and reuse of records, the default material and
// the current-material cache.
#include "engine_test_support.h"
#include "kel/materials/texture_binding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MaterialTableTest = EngineTest;

TEST_F(MaterialTableTest, CreateMaterialFindsTakesOverOrAppends)
{
    const int32_t a = CreateMaterial("a");
    EXPECT_EQ(a, 0);
    GetMaterial(a).shininess = 64;
    // The same name: the same record, not reset.
    EXPECT_EQ(CreateMaterial("a"), a);
    EXPECT_EQ(GetMaterial(a).shininess, 64.0f);
    // A new name takes over the first record without users, reset.
    const int32_t b = CreateMaterial("b");
    EXPECT_EQ(b, 0);
    EXPECT_EQ(GetMaterial(b).name, "b");
    EXPECT_EQ(GetMaterial(b).shininess, 0.0f);
    // A record in use is kept; the next name goes to a new record.
    GetMaterial(b).userCount = 1;
    EXPECT_EQ(CreateMaterial(nullptr), 1);
    EXPECT_EQ(GetMaterial(1).name, "__empty__");
    EXPECT_EQ(MaterialCount(), 2);
}

TEST_F(MaterialTableTest, OutOfRangeIndicesGiveTheDefaultMaterial)
{
    CreateMaterial("only");
    Material& fallback = DefaultMaterial();
    EXPECT_EQ(&GetMaterial(-1), &fallback);
    EXPECT_EQ(&GetMaterial(1), &fallback);
    EXPECT_EQ(&GetMaterial(-7), &fallback);
    EXPECT_EQ(&GetMaterial(1 << 30), &fallback);
    EXPECT_TRUE(fallback.name.empty());
    EXPECT_EQ(fallback.transparent, 0);
    EXPECT_EQ(fallback.diffuse.a, 1.0f);
    EXPECT_EQ(fallback.ambient.r, 0.0f);
    EXPECT_EQ(fallback.opacity, 1.0f);
    EXPECT_EQ(fallback.textureIndex, -1);
}

TEST_F(MaterialTableTest, RecordsNeverMoveAsTheTableGrows)
{
    const int32_t first = CreateMaterial("first");
    GetMaterial(first).userCount = 1;
    const Material* address = &GetMaterial(first);
    for (int i = 0; i < 1000; ++i) {
        const int32_t index = CreateMaterial(("m" + std::to_string(i)).c_str());
        GetMaterial(index).userCount = 1;
        ASSERT_EQ(index, i + 1);
    }
    EXPECT_EQ(&GetMaterial(first), address);
    EXPECT_EQ(GetMaterial(first).name, "first");
    EXPECT_EQ(GetMaterial(1000).name, "m999");
}

TEST_F(MaterialTableTest, UseMaterialRemembersWhatItApplied)
{
    const int32_t m = CreateMaterial("m");
    GetMaterial(m).opacity = 0.5f;
    GetMaterial(m).diffuse = MaterialColor{0.2f, 0.4f, 0.6f, 1.0f};
    ResetMaterialState();
    EXPECT_EQ(CurrentMaterial(), -2);
    EXPECT_EQ(BoundTexture(), -1); // the default material switched texturing off
    UseMaterial(m, 0.5f, RenderState{});
    EXPECT_EQ(CurrentMaterial(), m);
    // Applying stores the opacity as the alpha of the record's colours.
    EXPECT_EQ(GetMaterial(m).diffuse.a, 0.5f);
    EXPECT_EQ(GetMaterial(m).emission.a, 0.5f);
    UseMaterial(-1, 1.0f, RenderState{});
    EXPECT_EQ(CurrentMaterial(), -1);
}

TEST_F(MaterialTableTest, TextureBindingRecordsTheBoundIndex)
{
    ResetTextureBinding();
    EXPECT_EQ(BoundTexture(), -2);
    BindTexture(-1, RenderState{});
    EXPECT_EQ(BoundTexture(), -1);
    BindTexture(3, RenderState{});
    EXPECT_EQ(BoundTexture(), 3);
    ResetTextureBinding();
    EXPECT_EQ(BoundTexture(), -2);
}

} // namespace
