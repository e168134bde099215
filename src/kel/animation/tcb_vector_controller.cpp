/*
 * Runs a TCB spline on x, y and z independently, with timing common to all three. Prepare stores
 * tangents in the keys, and Interpolate combines the earlier key's outTangent with the later key's
 * inTangent. Prepare has to follow a change of keys, because Interpolate reads the stored tangents
 * without checking that they are current.
 */
#include "kel/animation/tcb_vector_controller.h"

#include "kel/animation/tcb_ease.h"

namespace {

struct Tangents {
    float out, in;
};

// One component's tangents at an interior key with values p0, p1, p2.
Tangents InteriorTangents(float p0, float p1, float p2, const TcbVectorKey& key, TcbTimeFactors f)
{
    const float g1 = (p1 - p0) * (1.0f + key.bias);
    const float g2 = (p2 - p1) * (1.0f - key.bias);
    const float g3 = g2 - g1;
    const float out = (1.0f - key.tension) * (g1 + g3 * (1.0f + key.continuity) / 2.0f);
    const float in = (1.0f - key.tension) * (g1 + g3 * (1.0f - key.continuity) / 2.0f);
    return {out * f.fNext, in * f.fPrev};
}

float Blend(float p0, float out0, float p1, float in1, float u, const HermiteWeights& h)
{
    // The extra factors weaken each tangent's pull. From 0 to 10 with out0 = 10, in1 = 0 and u =
    // 0.5, the result is 5 + 0.5 * 0.125 * 10 = 5.625, where the plain Hermite sum gives 6.25.
    return h.h00 * p0 + (1.0f - u) * h.h10 * out0 + h.h01 * p1 + u * h.h11 * in1;
}

} // namespace

void TcbVectorController::Prepare()
{
    const int32_t n = keys_.Count();
    if (n <= 1) return;
    for (int32_t i = 1; i + 1 < n; ++i) {
        TcbVectorKey& key = keys_.At(i);
        const Float3& p0 = keys_.At(i - 1).value;
        const Float3& p2 = keys_.At(i + 1).value;
        // The factors depend on the times alone, so one pair serves all three components.
        const TcbTimeFactors f = TimeFactors(keys_.At(i - 1).time, key.time, keys_.At(i + 1).time);
        const Tangents x = InteriorTangents(p0.x, key.value.x, p2.x, key, f);
        const Tangents y = InteriorTangents(p0.y, key.value.y, p2.y, key, f);
        const Tangents z = InteriorTangents(p0.z, key.value.z, p2.z, key, f);
        key.outTangent = {x.out, y.out, z.out};
        key.inTangent = {x.in, y.in, z.in};
    }
    // With two keys the loop does nothing and both tangents equal the same difference, which gives
    // a straight line.
    keys_.At(0).outTangent = Subtract(keys_.At(1).value, keys_.At(0).value);
    keys_.At(n - 1).inTangent = Subtract(keys_.At(n - 1).value, keys_.At(n - 2).value);
}

void TcbVectorController::Interpolate(const TcbVectorKey& from, const TcbVectorKey& to, float s, void* value) const
{
    // Blend needs u itself as well as the weights, so the eased fraction is kept; passing s
    // instead would mix two timings.
    const float u = Ease(s, from.easeOut, to.easeIn);
    const HermiteWeights h = Hermite(u);
    const Float3& p0 = from.value;
    const Float3& out0 = from.outTangent;
    const Float3& p1 = to.value;
    const Float3& in1 = to.inTangent;
    *static_cast<Float3*>(value) = {
        Blend(p0.x, out0.x, p1.x, in1.x, u, h),
        Blend(p0.y, out0.y, p1.y, in1.y, u, h),
        Blend(p0.z, out0.z, p1.z, in1.z, u, h),
    };
}
