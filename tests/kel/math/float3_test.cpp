// Float3: vector arithmetic, transforms by matrices, mirroring and the
// window projection, against values worked out by hand.
#include "math_expect.h"

#include <cmath>

namespace {

// A matrix with sixteen different entries, so that any mixed-up index or
// transposition shows. Column-major: column 0 is (1, 2, 3, 4) and so on.
Matrix44 Distinct()
{
    return {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
}

TEST(Float3, SetAndCopy)
{
    Float3 v{0, 0, 0};
    v.Set(1, 2, 3);
    ExpectNear(v, {1, 2, 3}, 0);
    Float3 w{9, 9, 9};
    w.Copy(v);
    ExpectNear(w, {1, 2, 3}, 0);
}

TEST(Float3, Arithmetic)
{
    const Float3 a{1, 2, 3};
    const Float3 b{4, -5, 6};
    ExpectNear(Subtract(a, b), {-3, 7, -3}, 0);
    ExpectNear(Subtract(b, a), {3, -7, 3}, 0);
    ExpectNear(Scale(a, -2), {-2, -4, -6}, 0);
    EXPECT_EQ(Dot(a, b), 4 - 10 + 18);
    // (2*6 - 3*(-5), 3*4 - 1*6, 1*(-5) - 2*4)
    ExpectNear(Cross(a, b), {27, 6, -13}, 0);
    ExpectNear(Cross(b, a), {-27, -6, 13}, 0);
    ExpectNear(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 0);
    EXPECT_EQ(Length({3, 4, 12}), 13);
    EXPECT_EQ(SquaredDistance(a, b), 9 + 49 + 9);
}

TEST(Float3, CosAngle)
{
    struct Case {
        Float3 a, b;
        float cosine;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 3, 0}, 0},   {{2, 0, 0}, {5, 0, 0}, 1}, // lengths do not matter
        {{0, 0, 1}, {0, 0, -4}, -1}, {{1, 0, 0}, {1, 1, 0}, std::sqrt(0.5f)},
        {{1, 2, 2}, {2, -2, 1}, 0},  {{1, 2, 2}, {0, 0, 6}, 2.0f / 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CosAngle(c.a, c.b), c.cosine, kTolerance) << c.a.x << "," << c.a.y << "," << c.a.z;
}

TEST(Float3, SquaredDistanceFromSquares)
{
    const Float3 a{1, -2, 3};
    const Float3 b{4, 0, -1};
    const Float3 a2{1, 4, 9};
    const Float3 b2{16, 0, 1};
    EXPECT_EQ(SquaredDistanceFromSquares(a, b, a2, b2), 9 + 4 + 16);

    // Squares that were rounded down a little for equal points: the sum
    // comes out just below zero and must be reported as 0.
    const Float3 p{0.5f, 0.25f, 1.0f};
    const Float3 p2{0.2499999f, 0.0625f, 0.9999999f};
    ASSERT_LT((-2.0f * p.x * p.x + p2.x + p2.x) + (-2.0f * p.y * p.y + p2.y + p2.y) + (-2.0f * p.z * p.z + p2.z + p2.z),
              0.0f);
    EXPECT_EQ(SquaredDistanceFromSquares(p, p, p2, p2), 0.0f);
}

TEST(Float3, TransformPointAndDirection)
{
    const Matrix44 m = Distinct();
    // x * column 0 + y * column 1 + z * column 2 (+ column 3 for a point);
    // row 3 (4, 8, 12, 16) plays no part.
    Float3 point{1, 2, 3};
    point.TransformPoint(m);
    ExpectNear(point, {1 + 10 + 27 + 13, 2 + 12 + 30 + 14, 3 + 14 + 33 + 15}, 0);

    Float3 direction{1, 2, 3};
    direction.TransformDirection(m);
    ExpectNear(direction, {1 + 10 + 27, 2 + 12 + 30, 3 + 14 + 33}, 0);
}

TEST(Float3, ScaleAbout)
{
    Float3 v{1, 2, 3};
    v.ScaleAbout(2, 3, -1, nullptr);
    ExpectNear(v, {2, 6, -3}, 0);

    const Float3 pivot{1, 1, 1};
    v.Set(3, 0, 1);
    v.ScaleAbout(2, 3, 4, &pivot);
    ExpectNear(v, {5, -2, 1}, 0);

    const Float3 at{7, -8, 9};
    v = at;
    v.ScaleAbout(5, 6, 7, &at);
    ExpectNear(v, at, 0);
}

TEST(Float3, Reflect)
{
    struct Case {
        Float3 v, n, expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 1, 0}, {1, -2, 3}},
        {{1, 2, 3}, {0, -5, 0}, {1, -2, 3}}, // neither length nor sign of n matters
        {{1, 0, 0}, {1, 1, 0}, {0, -1, 0}},
        {{4, 0, 4}, {1, 0, -1}, {4, 0, 4}}, // lies in the mirror plane
    };
    for (const Case& c : cases) {
        Float3 v = c.v;
        v.Reflect(c.n);
        ExpectNear(v, c.expected);
    }
}

TEST(Float3, ProjectToWindow)
{
    // Frustum (-1, 1, -1, 1, 1, 3): clip = (x, y, -2z - 3), w = -z. The
    // modelview moves the point from z = -1 to z = -2, where clip is
    // (0.5, -0.25, 1) with w = 2 and the normalised point (0.25, -0.125, 0.5).
    Matrix44 projection;
    projection.Frustum(-1, 1, -1, 1, 1, 3);
    const Matrix44 modelview = FromTranslation({0, 0, -1});

    Float3 v{0.5f, -0.25f, -1};
    v.ProjectToWindow(modelview, projection, 10, 20, 200, 100, 0.2f, 0.8f);
    // x: 10 + 200 * 1.25 / 2; y: 20 + 100 * 0.875 / 2; z: 0.5 * 0.6 / 2 + 1.0 / 2.
    ExpectNear(v, {135, 63.75f, 0.65f});

    // The near and far planes land on the ends of the depth range.
    Float3 onNear{0, 0, 0};
    onNear.ProjectToWindow(modelview, projection, 0, 0, 640, 480, 0.2f, 0.8f);
    ExpectNear(onNear, {320, 240, 0.2f});
    Float3 onFar{0, 0, -2};
    onFar.ProjectToWindow(modelview, projection, 0, 0, 640, 480, 0.2f, 0.8f);
    ExpectNear(onFar, {320, 240, 0.8f});
}

TEST(Float3, TranslateLocalScalesThenTurns)
{
    // A quarter turn about z; scale 2 along the object's x. d = (1, 0, 0)
    // stretches to (2, 0, 0) and turns to (0, 2, 0). Turning first would
    // give (0, 1, 0).
    const float h = std::sqrt(0.5f);
    const Quat4 quarterZ{h, 0, 0, h};
    Float3 position{1, 1, 1};
    position.TranslateLocal({2, 1, 1}, quarterZ, {1, 0, 0});
    ExpectNear(position, {1, 3, 1});
    position.TranslateLocal({2, 1, 1}, quarterZ, {0, 0, -3});
    ExpectNear(position, {1, 3, -2});
}

} // namespace
