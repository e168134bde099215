/*
 * Builds and combines 4x4 matrices in OpenGL's column order. Multiply is the centre: it puts the
 * matrix passed in after the one already held, and both LookAt and ComposeTRS go through it.
 * Perspective only works out a rectangle and leaves the matrix to Frustum. LookAt therefore needs
 * a matrix that is already set, while Frustum and Perspective may start from an undefined one.
 */
#include "kel/math/matrix44.h"

#include <cmath>

namespace {

// Element (row, column) of n * m: row `row` of n dotted with column `column`
// of m, summed in the order k = 0..3.
inline float ProductElement(const float* n, const float* m, int row, int column)
{
    return n[row] * m[4 * column] + n[4 + row] * m[4 * column + 1] + n[8 + row] * m[4 * column + 2] +
           n[12 + row] * m[4 * column + 3];
}

Float3 Normalized(Float3 v)
{
    const float length = Length(v);
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

Matrix44 Matrix44::Identity()
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

void Matrix44::Multiply(const Matrix44& other)
{
    // Into a copy: n may be this very matrix.
    const float* n = other.m;
    const Matrix44 a = *this;
    Matrix44 r;
    r.m[0] = ProductElement(n, a.m, 0, 0);
    r.m[1] = ProductElement(n, a.m, 1, 0);
    r.m[2] = ProductElement(n, a.m, 2, 0);
    r.m[3] = ProductElement(n, a.m, 3, 0);
    r.m[4] = ProductElement(n, a.m, 0, 1);
    r.m[5] = ProductElement(n, a.m, 1, 1);
    r.m[6] = ProductElement(n, a.m, 2, 1);
    r.m[7] = ProductElement(n, a.m, 3, 1);
    r.m[8] = ProductElement(n, a.m, 0, 2);
    r.m[9] = ProductElement(n, a.m, 1, 2);
    r.m[10] = ProductElement(n, a.m, 2, 2);
    r.m[11] = ProductElement(n, a.m, 3, 2);
    r.m[12] = ProductElement(n, a.m, 0, 3);
    r.m[13] = ProductElement(n, a.m, 1, 3);
    r.m[14] = ProductElement(n, a.m, 2, 3);
    r.m[15] = ProductElement(n, a.m, 3, 3);
    *this = r;
}

void Matrix44::Inverse3x3()
{
    // This points at m itself, not at a copy, so all cofactors and the determinant must be
    // computed before the first write below.
    const float* a = m;
    // Cofactors, already transposed into the adjugate's element order.
    const float c0 = a[5] * a[10] - a[6] * a[9];
    const float c1 = a[2] * a[9] - a[1] * a[10];
    const float c2 = a[1] * a[6] - a[2] * a[5];
    const float c4 = a[6] * a[8] - a[4] * a[10];
    const float c5 = a[0] * a[10] - a[2] * a[8];
    const float c6 = a[2] * a[4] - a[0] * a[6];
    const float c8 = a[4] * a[9] - a[5] * a[8];
    const float c9 = a[1] * a[8] - a[0] * a[9];
    const float c10 = a[0] * a[5] - a[1] * a[4];
    // Expansion along row 0, reusing three cofactors. For a diagonal of 2, 4, 5, c0 is 20 and det
    // is 40, so m[0] becomes 0.5.
    const float det = a[0] * c0 + a[4] * c1 + a[8] * c2;

    m[0] = c0 / det;
    m[1] = c1 / det;
    m[2] = c2 / det;
    m[3] = 0.0f;
    m[4] = c4 / det;
    m[5] = c5 / det;
    m[6] = c6 / det;
    m[7] = 0.0f;
    m[8] = c8 / det;
    m[9] = c9 / det;
    m[10] = c10 / det;
    m[11] = 0.0f;
    // The old translation is dropped, not inverted, so the result suits directions and not points.
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Matrix44::LookAt(Float3 eye, Float3 center, Float3 up)
{
    // The camera looks along its own -Z, so +Z points from center back to eye.
    const Float3 back = Normalized(Subtract(eye, center));
    // An up parallel to the view direction makes this cross product zero, and the normalising then
    // gives NaNs.
    const Float3 right = Normalized(Cross(up, back));
    const Float3 trueUp = Normalized(Cross(back, right));

    Matrix44 view;
    // The camera axes fill the rows, not the columns: the transpose of a rotation is its inverse,
    // which turns world directions into camera ones.
    view.m[0] = right.x;
    view.m[4] = right.y;
    view.m[8] = right.z;
    view.m[1] = trueUp.x;
    view.m[5] = trueUp.y;
    view.m[9] = trueUp.z;
    view.m[2] = back.x;
    view.m[6] = back.y;
    view.m[10] = back.z;
    view.m[3] = 0.0f;
    view.m[7] = 0.0f;
    view.m[11] = 0.0f;
    // Moves the eye to the origin, measured along the camera axes. With eye (0, 0, 5) looking at
    // the origin, m[14] is -5, so the origin lands 5 in front of the camera.
    view.m[12] = -Dot(right, eye);
    view.m[13] = -Dot(trueUp, eye);
    view.m[14] = -Dot(back, eye);
    view.m[15] = 1.0f;
    // The view acts after what m already holds; start from Identity to get the view alone.
    Multiply(view);
}

void Matrix44::Frustum(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    // Clears m[15] too, so that with m[11] = -1 the clip w is exactly -z.
    for (float& element : m) element = 0.0f;
    m[0] = 2.0f * nearZ / (right - left);
    m[5] = 2.0f * nearZ / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    // With m[14], maps the near plane to -1 and the far plane to 1 after the division by w. For
    // nearZ 1 and farZ 3 the two are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    m[10] = -(farZ + nearZ) / (farZ - nearZ);
    m[11] = -1.0f;
    m[14] = -2.0f * farZ * nearZ / (farZ - nearZ);
}

void Matrix44::Perspective(float fovY, float aspect, float nearZ, float farZ)
{
    // Half the height of the near rectangle, hence half the angle.
    const float h = nearZ * std::tan(fovY / 2.0f);
    const float w = aspect * h;
    Frustum(-w, w, -h, h, nearZ, farZ);
}

Float3 GetTranslation(const Matrix44& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

Matrix44 FromScale(Float3 s)
{
    return {{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1}};
}

Matrix44 FromTranslation(Float3 t)
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1}};
}

// Each term is a product of two components, so q and -q give the same matrix.
Matrix44 FromQuat4(const Quat4& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // One line per column, as the matrix is stored.
    // clang-format off
    return { {
        1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
        2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
        2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f,
    } };
    // clang-format on
}

Matrix44 ComposeTRS(Float3 position, Float3 scale, const Quat4& rotation)
{
    // The calls stand in the order they act. With scale 2 and position (10, 0, 0), the point (1,
    // 0, 0) goes to (12, 0, 0); translating first would give (22, 0, 0).
    Matrix44 result = Matrix44::Identity();
    result.Multiply(FromScale(scale));
    result.Multiply(FromQuat4(rotation));
    result.Multiply(FromTranslation(position));
    return result;
}
