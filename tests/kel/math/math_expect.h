// Comparisons for the math tests: each element of a result against the value
// worked out by hand, within a stated absolute tolerance.
#pragma once

#include "kel/math/kel_math.h"

#include <gtest/gtest.h>

#include <array>

// Values in these tests are of order 1 to 10; a few float roundings stay far
// below this.
inline constexpr float kTolerance = 1e-5f;

inline void ExpectNear(const Float3& actual, const Float3& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const Quat4& actual, const Quat4& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// `expected` is in storage order, element 4 * column + row.
inline void ExpectNear(const Matrix44& actual, const std::array<float, 16>& expected, float tolerance = kTolerance)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected[i], tolerance) << "element " << i;
}

inline void ExpectNear(const Matrix44& actual, const Matrix44& expected, float tolerance = kTolerance)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline Float3 Transformed(Float3 v, const Matrix44& m)
{
    v.TransformPoint(m);
    return v;
}
