// A material loaded from its file, applied on a real GL context: while no
// texture table exists, a material that names a texture keeps its own
// colours and leaves texturing off.
#include "engine_test_support.h"
#include "gl_context.h"
#include "materials/material_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MaterialFileGlTest : public GlContextTest {
protected:
    MaterialFileGlTest() : cwd_(dir_.Root()) {}
    void SetUp() override
    {
        GlContextTest::SetUp();
        ResetMaterials();
    }
    void TearDown() override
    {
        ResetMaterials();
        GlContextTest::TearDown();
    }

    TempDir dir_;
    ScopedCwd cwd_;
};

TEST_F(MaterialFileGlTest, NamedTextureLeavesTheDiffuseColourAndTexturingOff)
{
    MaterialFileData d;
    d.ambient = {0, 51, 0};
    d.diffuse = {255, 0, 102};
    d.shininess = 0.5f;
    d.opacity = 0.5f;
    d.hasTexture = true;
    d.textureName = "wood.tex";
    std::vector<uint8_t> bytes;
    std::string fault;
    ASSERT_TRUE(WriteMaterialFile(d, &bytes, &fault)) << fault;
    PutFile(dir_.Path("wood"), bytes);

    glEnable(GL_TEXTURE_2D);
    const int32_t m = LoadMaterial("wood");
    ResetMaterialState();
    UseMaterial(m, 0.5f);

    GLfloat diffuse[4], ambient[4], shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[2], 0.4f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.25f); // opacity x alpha
    EXPECT_FLOAT_EQ(ambient[1], 0.2f);
    EXPECT_FLOAT_EQ(shininess, 64.0f);
    EXPECT_FALSE(IsOn(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
