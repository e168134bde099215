// Matrix44: storage order, the order of Multiply, the 3x3 inverse, the view
// and projection matrices and the quaternion and TRS builders, against
// values worked out by hand.
#include "math_expect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const float kHalf = std::sqrt(0.5f);

using Elements = std::array<float, 16>;

// The product by its definition, summed in loops, to check the unrolled one.
Matrix44 Product(const Matrix44& n, const Matrix44& m)
{
    Matrix44 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += n.m[4 * k + row] * m.m[4 * c + k];
            r.m[4 * c + row] = sum;
        }
    }
    return r;
}

TEST(Matrix44, BuildersFillTheirElements)
{
    ExpectNear(Matrix44::Identity(), Elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);
    ExpectNear(FromScale({2, 3, 4}), Elements{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0);
    ExpectNear(FromTranslation({5, 6, 7}), Elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}, 0);
    const Matrix44 m{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    ExpectNear(GetTranslation(m), {13, 14, 15}, 0);
}

TEST(Matrix44, MultiplyAppliesTheArgumentLast)
{
    // Translate by x, then scale by 2: the translation is scaled too.
    Matrix44 m = FromTranslation({1, 0, 0});
    m.Multiply(FromScale({2, 2, 2}));
    ExpectNear(m, Elements{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1}, 0);
    ExpectNear(Transformed({0, 0, 0}, m), {2, 0, 0}, 0);

    // Scale, then translate: the translation stays 1.
    Matrix44 other = FromScale({2, 2, 2});
    other.Multiply(FromTranslation({1, 0, 0}));
    ExpectNear(other, Elements{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}, 0);
}

TEST(Matrix44, MultiplyEveryElement)
{
    const Matrix44 m{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    const Matrix44 n{{2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -3, 7, 0, 2, 1}};

    Matrix44 r = m;
    r.Multiply(n);
    ExpectNear(r, Product(n, m), 0);

    // The identity changes nothing on either side.
    Matrix44 i = Matrix44::Identity();
    i.Multiply(n);
    ExpectNear(i, n, 0);
    Matrix44 same = n;
    same.Multiply(Matrix44::Identity());
    ExpectNear(same, n, 0);

    // By itself: the argument is the matrix being written.
    Matrix44 squared = m;
    squared.Multiply(squared);
    ExpectNear(squared, Product(m, m), 0);
}

TEST(Matrix44, Inverse3x3OfAShear)
{
    // Upper block, by rows: (1 2 0; 0 1 0; 0 0 4), stored by columns. Its
    // inverse is (1 -2 0; 0 1 0; 0 0 0.25); a transposed result would put
    // the -2 in element 1. The rest becomes the identity's.
    Matrix44 m{{1, 0, 0, 9, 2, 1, 0, 9, 0, 0, 4, 9, 7, 8, 9, 5}};
    m.Inverse3x3();
    ExpectNear(m, Elements{1, 0, 0, 0, -2, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1});
}

TEST(Matrix44, Inverse3x3UndoesRotationAndScale)
{
    const Quat4 rotation = FromAxisAngle(1.1f, {1, -2, 0.5f});
    const Matrix44 m = ComposeTRS({5, 6, 7}, {2, 0.5f, 3}, rotation);
    Matrix44 inverse = m;
    inverse.Inverse3x3();

    // m's 3x3 block times its inverse is the identity; the translation
    // survives the product because the inverse has none of its own.
    Matrix44 product = inverse;
    product.Multiply(m);
    ExpectNear(product, Elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});

    // The other way round the block is the identity too, and the translation
    // is m's taken through the inverse.
    Matrix44 other = m;
    other.Multiply(inverse);
    Float3 moved{5, 6, 7};
    moved.TransformDirection(inverse);
    ExpectNear(other, Elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, moved.x, moved.y, moved.z, 1});
}

TEST(Matrix44, LookAt)
{
    struct Case {
        Float3 eye, center, up;
        Elements view;
    };
    const Case cases[] = {
        // Straight down -Z from z = 5.
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        // From +X toward the origin, with an up of length 2: right is -Z,
        // back is +X.
        {{3, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -3, 1}},
        // Off the origin, and an up that leans toward the view direction.
        {{1, 2, 3}, {1, 2, 0}, {0, 1, -1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
        // From above looking down, up along -Z: rows (1 0 0; 0 0 -1; 0 1 0).
        {{0, 4, 0}, {0, 0, 0}, {0, 0, -1}, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, -4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye.x + 10 * c.eye.y);
        Matrix44 m = Matrix44::Identity();
        m.LookAt(c.eye, c.center, c.up);
        ExpectNear(m, c.view);
        // The eye lands on the origin and the centre straight ahead.
        ExpectNear(Transformed(c.eye, m), {0, 0, 0});
        ExpectNear(Transformed(c.center, m), {0, 0, -Length(Subtract(c.eye, c.center))});
    }
}

TEST(Matrix44, LookAtAppliesTheViewLast)
{
    // V * S: the scale acts first and leaves the view's translation alone
    // (S * V would double it to -10).
    Matrix44 m = FromScale({2, 2, 2});
    m.LookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    ExpectNear(m, Elements{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, -5, 1});
}

TEST(Matrix44, Frustum)
{
    Matrix44 m;
    for (float& e : m.m) e = 42;
    m.Frustum(-1, 3, -1, 2, 1, 10);
    // 2n/(r-l) = 0.5, 2n/(t-b) = 2/3, (r+l)/(r-l) = 0.5, (t+b)/(t-b) = 1/3,
    // -(f+n)/(f-n) = -11/9, -2fn/(f-n) = -20/9; everything else 0.
    ExpectNear(m, Elements{0.5f, 0, 0, 0, 0, 2.0f / 3, 0, 0, 0.5f, 1.0f / 3, -11.0f / 9, -1, 0, 0, -20.0f / 9, 0});
}

TEST(Matrix44, Perspective)
{
    struct Case {
        float fovY, aspect, nearZ, farZ;
        Elements expected;
    };
    const float cot30 = std::sqrt(3.0f); // 1 / tan(30 degrees)
    const Case cases[] = {
        // tan(45 degrees) = 1: h = 1, w = 2.
        {kPi / 2, 2, 1, 3, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}},
        {kPi / 3,
         1.5f,
         0.5f,
         100,
         {cot30 / 1.5f, 0, 0, 0, 0, cot30, 0, 0, 0, 0, -100.5f / 99.5f, -1, 0, 0, -100.0f / 99.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fovY);
        Matrix44 m;
        m.Perspective(c.fovY, c.aspect, c.nearZ, c.farZ);
        ExpectNear(m, c.expected);
    }
}

TEST(Matrix44, FromQuat4QuarterTurns)
{
    struct Case {
        const char* name;
        Quat4 q;
        Elements expected;
    };
    const Case cases[] = {
        // About x: y -> z, z -> -y.
        {"x", {kHalf, kHalf, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        // About y: z -> x, x -> -z.
        {"y", {kHalf, 0, kHalf, 0}, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        // About z: x -> y, y -> -x.
        {"z", {kHalf, 0, 0, kHalf}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Negative angle about x: y -> -z.
        {"-x", {kHalf, -kHalf, 0, 0}, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        // Not normalised: (0, 2, 0, 0) is a half turn about x that also scales.
        {"2x", {0, 2, 0, 0}, {1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(FromQuat4(c.q), c.expected);
    }
}

TEST(Matrix44, ComposeTRS)
{
    ExpectNear(ComposeTRS({1, 2, 3}, {2, 2, 2}, Quat4::Identity()),
               Elements{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, 0);

    // Scale 2 along x, a quarter turn about z, then move by (10, 0, 0).
    // (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0) -> (10, 2, 0); turning before
    // scaling would give (10, 1, 0).
    const Matrix44 m = ComposeTRS({10, 0, 0}, {2, 1, 1}, {kHalf, 0, 0, kHalf});
    struct Case {
        Float3 point, expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {10, 2, 0}},
        {{0, 1, 0}, {9, 0, 0}},
        {{0, 0, 3}, {10, 0, 3}},
        {{0, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) ExpectNear(Transformed(c.point, m), c.expected);
}

} // namespace
