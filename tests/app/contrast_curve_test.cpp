// The "add contrast" curve against values worked from its definition.
#include "app/contrast_curve.h"
#include "app/render_target.h"

#include <gtest/gtest.h>

namespace {

TEST(ContrastCurveTest, MapsBytesAsTheCurveDefines)
{
    // x = v/255, l = x - 0.1 sin(x 5pi/4) below x = 0.8, x + 0.3 |sin| above:
    //   64: x = 0.25098, sin(0.98559) = 0.83348, l = 0.16763 -> 42.7 -> 42
    //  128: x = 0.50196, sin(1.97123) = 0.92116, l = 0.40984 -> 104.5 -> 104
    //  204: x = 0.8, the sine's zero: l = x -> 204
    //  228: x = 0.89412, sin(3.51115) = -0.36180, l = 1.00266 -> clamped -> 255
    const struct {
        int in;
        int out;
    } cases[] = {{0, 0}, {64, 42}, {128, 104}, {204, 204}, {228, 255}, {255, 255}};
    const ContrastCurve curve = BuildContrastCurve();
    for (const auto& c : cases) EXPECT_EQ(curve[static_cast<size_t>(c.in)], c.out) << "input " << c.in;
}

TEST(ContrastCurveTest, DarkensBelowTheTurnAndSaturatesEarlyAbove)
{
    const ContrastCurve curve = BuildContrastCurve();
    for (int v = 1; v < 256; ++v) {
        EXPECT_GE(curve[static_cast<size_t>(v)], curve[static_cast<size_t>(v - 1)]) << "falls at " << v;
    }
    for (int v = 1; v < 204; ++v) {
        EXPECT_LT(curve[static_cast<size_t>(v)], v) << v;
        EXPECT_GE(curve[static_cast<size_t>(v)], v - 26) << "darkened by more than 0.1 at " << v;
    }
    for (int v = 205; v < 228; ++v) EXPECT_GT(curve[static_cast<size_t>(v)], v) << v;
    for (int v = 228; v < 256; ++v) EXPECT_EQ(curve[static_cast<size_t>(v)], 255) << v;
}

TEST(FitPictureTest, KeepsTheAspectAndCentresWithBars)
{
    const struct {
        int pw, ph, dw, dh;
        PictureRect want;
    } cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},       // 1:1
        {640, 480, 1280, 1024, {0, 32, 1280, 960}},   // bars above and below
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}}, // bars left and right
        {1024, 768, 800, 600, {0, 0, 800, 600}},      // smaller, same aspect
        {640, 480, 641, 480, {0, 0, 640, 480}},       // one column left over
        {640, 480, 0, 480, {0, 0, 0, 0}},             // a minimised window
        {0, 480, 640, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PictureRect r = FitPicture(c.pw, c.ph, c.dw, c.dh);
        EXPECT_EQ(r.x, c.want.x) << c.pw << "x" << c.ph << " in " << c.dw << "x" << c.dh;
        EXPECT_EQ(r.y, c.want.y) << c.pw << "x" << c.ph << " in " << c.dw << "x" << c.dh;
        EXPECT_EQ(r.width, c.want.width) << c.pw << "x" << c.ph << " in " << c.dw << "x" << c.dh;
        EXPECT_EQ(r.height, c.want.height) << c.pw << "x" << c.ph << " in " << c.dw << "x" << c.dh;
    }
}

} // namespace
