/*
 * Transforms, projects and measures vectors of three floats. TransformPoint and TransformDirection
 * do the matrix work, and ProjectToWindow and TranslateLocal chain them. The lengths, angles and
 * reflection rest on Dot. Members overwrite their own vector, so those that mix components take
 * what they need from the old value before the first write.
 */
#include "kel/math/float3.h"

#include "kel/math/matrix44.h"
#include "kel/math/quat4.h"

#include <cmath>

void Float3::Set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

void Float3::Copy(const Float3& from)
{
    x = from.x;
    y = from.y;
    z = from.z;
}

void Float3::TransformPoint(const Matrix44& matrix)
{
    const float* m = matrix.m;
    // A copy, because the y and z rows still need the old x after it is overwritten.
    const Float3 v = *this;
    x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
    y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
    z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
}

void Float3::TransformDirection(const Matrix44& matrix)
{
    const float* m = matrix.m;
    const Float3 v = *this;
    x = m[0] * v.x + m[4] * v.y + m[8] * v.z;
    y = m[1] * v.x + m[5] * v.y + m[9] * v.z;
    z = m[2] * v.x + m[6] * v.y + m[10] * v.z;
}

void Float3::ScaleAbout(float sx, float sy, float sz, const Float3* pivot)
{
    if (pivot) {
        x = pivot->x + sx * (x - pivot->x);
        y = pivot->y + sy * (y - pivot->y);
        z = pivot->z + sz * (z - pivot->z);
    } else {
        x = sx * x;
        y = sy * y;
        z = sz * z;
    }
}

void Float3::Reflect(Float3 n)
{
    // Dividing by n . n cancels the length of n. For v = (1, -1, 0) and n = (0, 2, 0), k is 2 *
    // (-2 / 4) = -1 and v becomes (1, 1, 0).
    const float k = 2.0f * (Dot(*this, n) / Dot(n, n));
    x = x - k * n.x;
    y = y - k * n.y;
    z = z - k * n.z;
}

void Float3::ProjectToWindow(const Matrix44& modelview, const Matrix44& projection, float viewX, float viewY,
                             float viewWidth, float viewHeight, float depthNear, float depthFar)
{
    Float3 eye = *this;
    eye.TransformPoint(modelview);
    Float3 clip = eye;
    clip.TransformPoint(projection);
    const float* p = projection.m;
    // TransformPoint skips row 3, so the clip w is worked out here, from the eye-space point. With
    // a Frustum matrix it is -eye.z.
    const float w = p[3] * eye.x + p[7] * eye.y + p[11] * eye.z + p[15];
    const Float3 ndc{clip.x / w, clip.y / w, clip.z / w};
    x = viewX + viewWidth * (ndc.x + 1.0f) / 2.0f;
    y = viewY + viewHeight * (ndc.y + 1.0f) / 2.0f;
    z = ndc.z * (depthFar - depthNear) / 2.0f + (depthFar + depthNear) / 2.0f;
}

void Float3::TranslateLocal(Float3 scale, const Quat4& rotation, Float3 d)
{
    Float3 step = d;
    // Scale before rotation: with scale (2, 1, 1) and a quarter turn about Z, d = (1, 0, 0)
    // becomes (2, 0, 0), then (0, 2, 0).
    step.TransformDirection(FromScale(scale));
    step.TransformDirection(FromQuat4(rotation));
    x = x + step.x;
    y = y + step.y;
    z = z + step.z;
}

Float3 Subtract(Float3 a, Float3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Float3 Scale(Float3 a, float s)
{
    return {s * a.x, s * a.y, s * a.z};
}

float Dot(Float3 a, Float3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Float3 Cross(Float3 a, Float3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(Float3 a)
{
    return std::sqrt(Dot(a, a));
}

float SquaredDistance(Float3 a, Float3 b)
{
    const Float3 d = Subtract(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float SquaredDistanceFromSquares(Float3 a, Float3 b, Float3 a2, Float3 b2)
{
    // Per axis this is (a - b)^2 multiplied out: 3 and 1 give -6 + 9 + 1 = 4. The squares must
    // match the current a and b.
    const float sum = (-2.0f * a.x * b.x + a2.x + b2.x) + (-2.0f * a.y * b.y + a2.y + b2.y) +
                      (-2.0f * a.z * b.z + a2.z + b2.z);
    return sum < 0.0f ? 0.0f : sum;
}

float CosAngle(Float3 a, Float3 b)
{
    // Not clamped: rounding can carry the result slightly past 1 or -1, where acos gives NaN.
    return Dot(a, b) / Length(a) / Length(b);
}
