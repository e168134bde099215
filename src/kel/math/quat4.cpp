#include "kel/math/quat4.h"

#include "kel/math/matrix44.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Angles whose absolute value is below this count as zero.
constexpr float kAngleTolerance = 0.001f;

// An angle from acos (0 to pi) within the tolerance of a half turn.
bool IsHalfTurn(float angle)
{
    return std::numbers::pi_v<float> - angle < kAngleTolerance;
}

} // namespace

Quat4 Quat4::Identity()
{
    return {1.0f, 0.0f, 0.0f, 0.0f};
}

void Quat4::Multiply(const Quat4& r)
{
    const Quat4 q = *this;
    w = q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z;
    x = q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y;
    y = q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x;
    z = q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w;
}

void Quat4::Rotate(float angle, float axisX, float axisY, float axisZ)
{
    Multiply(FromAxisAngle(angle, Float3{axisX, axisY, axisZ}));
}

void Quat4::Normalize()
{
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    w = w / length;
    x = x / length;
    y = y / length;
    z = z / length;
}

void Quat4::LookRotation(Float3 dir, Float3 up)
{
    // Both reference axes are unit axes, so each CosAngle below is one
    // component of a vector over its length and cannot round past +-1.
    const Float3 forward{0.0f, 0.0f, -1.0f};
    // A half turn has no shortest axis (the cross product vanishes). Opposite
    // to -Z, the half turn about +Y keeps +Y, so the second step still works.
    const float toDirAngle = std::acos(CosAngle(forward, dir));
    const Quat4 toDir = IsHalfTurn(toDirAngle) ? Quat4{0.0f, 0.0f, 1.0f, 0.0f}
                                               : FromAxisAngle(toDirAngle, Cross(forward, dir));

    Matrix44 undo = FromQuat4(toDir);
    undo.Inverse3x3();
    Float3 localUp = up;
    localUp.TransformDirection(undo);

    const Float3 yAxis{0.0f, 1.0f, 0.0f};
    // Opposite to +Y: the half turn about the local Z axis, which keeps -Z
    // on dir.
    const float toUpAngle = std::acos(CosAngle(yAxis, localUp));
    const Quat4 toUp = IsHalfTurn(toUpAngle) ? Quat4{0.0f, 0.0f, 0.0f, 1.0f}
                                             : FromAxisAngle(toUpAngle, Cross(yAxis, localUp));

    *this = toDir;
    Multiply(toUp);
}

Quat4 FromAxisAngle(float angle, Float3 axis)
{
    if (std::fabs(angle) < kAngleTolerance) return Quat4::Identity();
    const float s = std::sin(angle / 2.0f);
    const float length = Length(axis);
    return {std::cos(angle / 2.0f), s * axis.x / length, s * axis.y / length, s * axis.z / length};
}

Quat4 Slerp(const Quat4& a, const Quat4& b, float t)
{
    // The dot product of two equal unit quaternions can round just above 1;
    // clamped, it gives the angle 0 (and so a) rather than NaN. Inside
    // [-1, 1] the value is used as it is.
    const float cosTheta = std::clamp(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    const float theta = std::acos(cosTheta);
    if (theta > -kAngleTolerance && theta < kAngleTolerance) return a;
    const float sinTheta = std::sin(theta);
    const float ka = std::sin((1.0f - t) * theta) / sinTheta;
    const float kb = std::sin(t * theta) / sinTheta;
    return {ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
}
