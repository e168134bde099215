// A material loaded from its file, applied on a real GL context: a material
// that names a texture loads it and shows it in its own colours.
#include "engine_test_support.h"
#include "gl_context.h"
#include "kel/materials/material_file.h"
#include "kel/materials/texture_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes a texture file and a material file that names it into a temporary directory, loads the
// material by bare name and reads back the GL state it sets. The material and texture tables are
// emptied before and after each test, inside the lifetime of the base fixture's context.
class MaterialFileGlTest : public GlContextTest {
protected:
    MaterialFileGlTest()
        : cwd_(dir_.Root())
    {
    }
    void SetUp() override
    {
        GlContextTest::SetUp();
        ResetMaterials();
        ResetTextures();
    }
    void TearDown() override
    {
        // Runs before the base TearDown, so the tables are emptied while the base fixture is still
        // set up.
        ResetMaterials();
        ResetTextures();
        GlContextTest::TearDown();
    }

    // Must stay declared before cwd_, whose constructor takes its root; cwd_ is also destroyed
    // first.
    TempDir dir_;
    ScopedCwd cwd_;
};

TEST_F(MaterialFileGlTest, NamedTextureIsLoadedBoundAndLitWhite)
{
    TextureFileData t;
    t.width = 2;
    t.height = 2;
    // 2 x 2 texels of 3 bytes make the 12.
    t.blocks.push_back(std::vector<uint8_t>(12, 200));
    std::vector<uint8_t> texture;
    std::string fault;
    ASSERT_TRUE(WriteTextureFile(t, &texture, &fault)) << fault;
    PutFile(dir_.Path("wood.tex"), texture);

    MaterialFileData d;
    // Neither colour is white, so the 1.0 read back below cannot come from the file's own colours.
    d.ambient = {0, 51, 0};
    d.diffuse = {255, 0, 102};
    d.shininess = 0.5f;
    d.opacity = 0.5f;
    d.hasTexture = true;
    d.textureName = "wood.tex";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteMaterialFile(d, &bytes, &fault)) << fault;
    PutFile(dir_.Path("wood"), bytes);

    const int32_t m = LoadMaterial("wood");
    const int32_t index = GetMaterial(m).textureIndex;
    ASSERT_EQ(index, FindTexture("wood.tex"));
    EXPECT_EQ(GetTexture(index).userCount, 1);
    ResetMaterialState();
    UseMaterial(m, 0.5f, RenderState{});

    GLfloat diffuse[4], ambient[4], shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    // White, so that the texture shows in its own colours.
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(diffuse[c], 1.0f);
        EXPECT_FLOAT_EQ(ambient[c], 1.0f);
    }
    EXPECT_FLOAT_EQ(diffuse[3], 0.25f); // opacity x alpha
    // The file's 0.5 scaled to GL's maximum exponent: 0.5 x 128 = 64.
    EXPECT_FLOAT_EQ(shininess, 64.0f);
    EXPECT_TRUE(IsOn(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), GetTexture(index).glName);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
