// Quat4: the Hamilton product and its order, axis-angle turns with the
// 0.001 tolerance, Slerp (including equal quaternions) and LookRotation.
#include "math_expect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const float kHalf = std::sqrt(0.5f); // cos and sin of 45 degrees

Float3 Rotated(const Quat4& q, Float3 v)
{
    v.TransformDirection(FromQuat4(q));
    return v;
}

TEST(Quat4, MultiplyIsTheHamiltonProduct)
{
    Quat4 q{1, 2, 3, 4};
    q.Multiply({5, 6, 7, 8});
    ExpectNear(q, {-60, 12, 30, 24}, 0);

    // i j = k but j i = -k.
    Quat4 ij{0, 1, 0, 0};
    ij.Multiply({0, 0, 1, 0});
    ExpectNear(ij, {0, 0, 0, 1}, 0);
    Quat4 ji{0, 0, 1, 0};
    ji.Multiply({0, 1, 0, 0});
    ExpectNear(ji, {0, 0, 0, -1}, 0);
}

TEST(Quat4, ProductMatrixIsTheMatrixProduct)
{
    // FromQuat4(q (x) r) = FromQuat4(q) * FromQuat4(r), and Matrix44::Multiply
    // puts its argument on the left.
    const Quat4 q = FromAxisAngle(0.7f, {1, 2, -1});
    const Quat4 r = FromAxisAngle(-1.9f, {0.5f, -3, 2});
    Quat4 qr = q;
    qr.Multiply(r);

    Matrix44 expected = FromQuat4(r);
    expected.Multiply(FromQuat4(q));
    ExpectNear(FromQuat4(qr), expected);
}

TEST(Quat4, FromAxisAngle)
{
    struct Case {
        float angle;
        Float3 axis;
        Quat4 expected;
    };
    const Case cases[] = {
        {kPi / 2, {0, 0, 1}, {kHalf, 0, 0, kHalf}},
        {kPi / 2, {0, 0, 7}, {kHalf, 0, 0, kHalf}}, // the axis is normalised
        {-kPi / 2, {3, 0, 0}, {kHalf, -kHalf, 0, 0}},
        {kPi, {0, 2, 0}, {0, 0, 1, 0}},
        {2 * kPi / 3, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        // Exactly at the tolerance the angle no longer counts as zero.
        {0.001f, {0, 1, 0}, {std::cos(0.0005f), 0, std::sin(0.0005f), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ExpectNear(FromAxisAngle(c.angle, c.axis), c.expected);
    }
}

TEST(Quat4, FromAxisAngleBelowTheToleranceIsTheIdentity)
{
    const float angles[] = {0.0f, 0.0009f, -0.0009f};
    const Float3 axes[] = {{0, 0, 1}, {3, -4, 5}, {0, 0, 0}};
    for (float angle : angles) {
        for (const Float3& axis : axes) {
            const Quat4 q = FromAxisAngle(angle, axis);
            EXPECT_EQ(q.w, 1.0f);
            EXPECT_EQ(q.x, 0.0f);
            EXPECT_EQ(q.y, 0.0f);
            EXPECT_EQ(q.z, 0.0f);
        }
    }
    // Above the tolerance a zero axis has no direction.
    const Quat4 q = FromAxisAngle(0.5f, {0, 0, 0});
    EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y) && std::isnan(q.z));
}

TEST(Quat4, RotateTurnsAboutTheLocalAxis)
{
    // Rotate appends the turn on the right, so the newest turn acts first:
    // (0, 1, 0) goes up to (0, 0, 1) about x, which the turn about z leaves
    // where it is. In the other order it would end at (-1, 0, 0).
    Quat4 q = Quat4::Identity();
    q.Rotate(kPi / 2, 0, 0, 1);
    q.Rotate(kPi / 2, 2, 0, 0);
    ExpectNear(Rotated(q, {0, 1, 0}), {0, 0, 1});
    ExpectNear(q, {0.5f, 0.5f, 0.5f, 0.5f});
}

TEST(Quat4, Normalize)
{
    Quat4 q{1, 2, -2, 4};
    q.Normalize();
    ExpectNear(q, {0.2f, 0.4f, -0.4f, 0.8f});
}

TEST(Quat4, SlerpAlongTheArc)
{
    const Quat4 a = Quat4::Identity();
    const Quat4 b{kHalf, 0, 0, kHalf}; // 90 degrees about z
    struct Case {
        float t;
        Quat4 expected;
    };
    const float c8 = std::cos(kPi / 8), s8 = std::sin(kPi / 8);
    const Case cases[] = {
        {0, a},
        {1, b},
        {0.5f, {c8, 0, 0, s8}}, // 45 degrees
        {0.25f, {std::cos(kPi / 16), 0, 0, std::sin(kPi / 16)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear(Slerp(a, b, c.t), c.expected);
    }
}

TEST(Quat4, SlerpTakesTheLongerArcForANegativeDot)
{
    // -b is the same turn as b, 135 degrees (of quaternion angle) away from
    // the identity. Halfway is 67.5 degrees along that arc: a turn of -135
    // degrees about z, not the 45 degrees of the shorter way.
    const Quat4 a = Quat4::Identity();
    const Quat4 minusB{-kHalf, 0, 0, -kHalf};
    const Quat4 half = Slerp(a, minusB, 0.5f);
    ExpectNear(half, {std::cos(3 * kPi / 8), 0, 0, -std::sin(3 * kPi / 8)});
}

TEST(Quat4, SlerpOfEqualQuaternionsIsTheFirst)
{
    // A unit quaternion whose dot product with itself rounds above 1 in
    // float: arccos alone would give NaN.
    const Quat4 q{0.996801734f, 0.0213580988f, 0.0427161977f, 0.0640742928f};
    ASSERT_GT(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f);

    const Quat4 identity = Quat4::Identity();
    for (const Quat4& a : {q, identity}) {
        for (float t : {0.0f, 0.3f, 1.0f}) {
            const Quat4 result = Slerp(a, a, t);
            EXPECT_EQ(result.w, a.w);
            EXPECT_EQ(result.x, a.x);
            EXPECT_EQ(result.y, a.y);
            EXPECT_EQ(result.z, a.z);
        }
    }
}

TEST(Quat4, SlerpToleranceOnTheAngle)
{
    // Quaternion angle 0.0005 (a turn of 0.001): below the tolerance, so
    // the result is a even at t = 1. Angle 0.002 interpolates.
    const Quat4 a = Quat4::Identity();
    const Quat4 near{std::cos(0.0005f), 0, 0, std::sin(0.0005f)};
    const Quat4 atOne = Slerp(a, near, 1);
    EXPECT_EQ(atOne.w, 1.0f);
    EXPECT_EQ(atOne.z, 0.0f);

    const Quat4 far{std::cos(0.002f), 0, 0, std::sin(0.002f)};
    EXPECT_NEAR(Slerp(a, far, 1).z, far.z, 1e-5f);
    EXPECT_NEAR(Slerp(a, far, 0.5f).z, std::sin(0.001f), 1e-5f);
}

TEST(Quat4, LookRotation)
{
    struct Case {
        Float3 dir, up;
        Quat4 expected;
    };
    const float c8 = std::cos(kPi / 8), s8 = std::sin(kPi / 8);
    const Case cases[] = {
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0, 0}},
        {{0, 0, -5}, {0, 3, 0}, {1, 0, 0, 0}},
        // -Z onto +X: a quarter turn about -Y; up is then already +Y.
        {{2, 0, 0}, {0, 1, 0}, {kHalf, 0, -kHalf, 0}},
        // Only the lean of up: +Y turns 45 degrees about +X toward (0, 1, 1).
        {{0, 0, -1}, {0, 1, 1}, {c8, s8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.x);
        Quat4 q{9, 9, 9, 9};
        q.LookRotation(c.dir, c.up);
        ExpectNear(q, c.expected);
    }
}

TEST(Quat4, LookRotationFrame)
{
    // With up perpendicular to dir, local -Z lands on dir and local +Y on up.
    struct Case {
        Float3 dir, up;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, -3, 0}, {1, 0, 0}},
        {{1, 1, 0}, {-1, 1, 0}},
        {{0, 0, -2}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.x);
        Quat4 q;
        q.LookRotation(c.dir, c.up);
        ExpectNear(Rotated(q, {0, 0, -1}), Scale(c.dir, 1 / Length(c.dir)));
        ExpectNear(Rotated(q, {0, 1, 0}), Scale(c.up, 1 / Length(c.up)));
    }
}

TEST(Quat4, LookRotationAtAHalfTurn)
{
    // Each step can be a half turn, which has no shortest axis: dir opposite
    // to -Z, up opposite to +Y, both (an unrotated camera's view in a mirror
    // faced square-on), and each within the 0.001 tolerance of it.
    struct Case {
        const char* what;
        Float3 dir, up;
        float tolerance; // how near -Z and +Y land on dir and up
    };
    const Case cases[] = {
        {"dir along +Z", {0, 0, 1}, {0, 1, 0}, kTolerance},
        {"up along -Y", {0, 0, -1}, {0, -1, 0}, kTolerance},
        {"both", {0, 0, 3}, {0, -2, 0}, kTolerance},
        {"dir nearly along +Z", {0.0004f, 0, 1}, {0, 1, 0}, 0.001f},
        {"up nearly along -Y", {0, 0, -1}, {0.0004f, -1, 0}, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quat4 q;
        q.LookRotation(c.dir, c.up);
        const bool finite = std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
        EXPECT_TRUE(finite);
        if (!finite) continue;
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, kTolerance);
        ExpectNear(Rotated(q, {0, 0, -1}), Scale(c.dir, 1 / Length(c.dir)), c.tolerance);
        ExpectNear(Rotated(q, {0, 1, 0}), Scale(c.up, 1 / Length(c.up)), c.tolerance);
    }
}

} // namespace
