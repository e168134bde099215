// The mirror's rectangle on the screen laid out in its texture.
#include "kel/scene/mirror_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(MirrorLayoutTest, TheRectangleGoesToThePowersOfTwoAboveIt)
{
    struct Case {
        float xmin, xmax, ymin, ymax;
        int32_t width, height, textureWidth, textureHeight;
    };
    const Case cases[] = {
        {10, 109, 20, 69, 100, 50, 128, 64}, // 100 x 50
        {0, 1, 0, 1, 2, 2, 2, 2},            // the smallest
        {0, 127, 0, 128.5f, 128, 129, 128, 256},
        {3.5f, 6.4f, 0, 2, 3, 3, 4, 4}, // fractions truncated toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MirrorLayout l;
        ASSERT_TRUE(LayOutMirror(c.xmin, c.xmax, c.ymin, c.ymax, &l));
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.textureWidth, c.textureWidth);
        EXPECT_EQ(l.textureHeight, c.textureHeight);
    }
}

TEST(MirrorLayoutTest, PointsSampleTheirPlacePulledTowardTheCentre)
{
    MirrorLayout l;
    ASSERT_TRUE(LayOutMirror(10, 109, 20, 69, &l)); // 100 x 50 in 128 x 64
    EXPECT_FLOAT_EQ(l.cu, 100.0f / 256);
    EXPECT_FLOAT_EQ(l.cv, 50.0f / 128);
    const auto lowerLeft = MirrorTexCoord(l, 10, 20);
    EXPECT_FLOAT_EQ(lowerLeft[0], 0.01f * l.cu);
    EXPECT_FLOAT_EQ(lowerLeft[1], 0.01f * l.cv);
    // The centre stays where it is; the far corner lands 1 % inside the
    // rectangle's 100/128 and 50/64.
    const auto centre = MirrorTexCoord(l, 60, 45);
    EXPECT_FLOAT_EQ(centre[0], l.cu);
    EXPECT_FLOAT_EQ(centre[1], l.cv);
    const auto upperRight = MirrorTexCoord(l, 110, 70);
    EXPECT_FLOAT_EQ(upperRight[0], l.cu + (100.0f / 128 - l.cu) * 0.99f);
    EXPECT_FLOAT_EQ(upperRight[1], l.cv + (50.0f / 64 - l.cv) * 0.99f);
}

TEST(MirrorLayoutTest, ARectangleOnePixelAcrossGetsNoTexture)
{
    MirrorLayout l;
    EXPECT_FALSE(LayOutMirror(5, 5.9f, 0, 40, &l)); // 1 pixel wide
    EXPECT_FALSE(LayOutMirror(0, 40, 7, 7, &l));    // 1 pixel high
    EXPECT_FALSE(LayOutMirror(5, 4, 0, 40, &l));    // nothing at all
}

} // namespace
