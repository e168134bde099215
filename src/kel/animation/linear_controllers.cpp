/*
 * Blends two neighbouring keys for KeyedController::Evaluate, which settles times on a key or
 * outside the keys itself and calls here just for an interval between two keys.
 */
#include "kel/animation/linear_controllers.h"

#include "kel/math/int_truncation.h"
#include "kel/math/quat4.h"

namespace {

float Lerp(float a, float b, float s)
{
    return (1.0f - s) * a + s * b;
}

} // namespace

void LinearFloatController::Interpolate(const ScalarKey& from, const ScalarKey& to, float s, void* value) const
{
    *static_cast<float*>(value) = Lerp(from.value.asFloat, to.value.asFloat, s);
}

void LinearVectorController::Interpolate(const VectorKey& from, const VectorKey& to, float s, void* value) const
{
    const Float3& a = from.value;
    const Float3& b = to.value;
    *static_cast<Float3*>(value) = {Lerp(a.x, b.x, s), Lerp(a.y, b.y, s), Lerp(a.z, b.z, s)};
}

void LinearRotationController::Interpolate(const RotationKey& from, const RotationKey& to, float s, void* value) const
{
    *static_cast<Quat4*>(value) = Slerp(from.value, to.value, s);
}

void LinearIntController::Interpolate(const ScalarKey& from, const ScalarKey& to, float s, void* value) const
{
    // Both ends pass through single precision, so magnitudes above 2^24 may be rounded: 16777217
    // becomes 16777216. Between 0 and -5 at s = 0.5 the blend is -2.5, written as -2.
    const float a = static_cast<float>(from.value.asInt);
    const float b = static_cast<float>(to.value.asInt);
    *static_cast<int32_t*>(value) = TruncateToInt32(Lerp(a, b, s));
}
