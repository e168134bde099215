/*
 * Evaluates Hermite splines through scalar keys, in a float and an int32 form. Prepare derives
 * tangents from neighbouring keys and stores them in the keys, so that Interpolate needs just the
 * two keys around the time. After keys change, Prepare has to run before the next Interpolate, or
 * the curve follows old tangents.
 */
#include "kel/animation/tcb_scalar_controllers.h"

#include "kel/animation/tcb_ease.h"
#include "kel/math/int_truncation.h"

namespace {

// int32 a - b as a float, without overflowing on the way.
float Difference(int32_t a, int32_t b)
{
    return static_cast<float>(static_cast<int64_t>(a) - b);
}

} // namespace

void TcbFloatController::Prepare()
{
    const int32_t n = keys_.Count();
    if (n <= 1) return;
    for (int32_t i = 1; i + 1 < n; ++i) {
        TcbScalarKey& key = keys_.At(i);
        const TcbScalarKey& before = keys_.At(i - 1);
        const TcbScalarKey& after = keys_.At(i + 1);
        const float g1 = (key.value.asFloat - before.value.asFloat) * (1.0f + key.bias);
        const float g2 = (after.value.asFloat - key.value.asFloat) * (1.0f - key.bias);
        const float g3 = g2 - g1;
        const float out = (1.0f - key.tension) * (g1 + g3 * (1.0f + key.continuity) / 2.0f);
        const float in = (1.0f - key.tension) * (g1 + g3 * (1.0f - key.continuity) / 2.0f);
        const TcbTimeFactors f = TimeFactors(before.time, key.time, after.time);
        // The factors fit the tangents to the interval lengths. Values 0, 10, 40 at times 0, 10,
        // 40 with T = C = B = 0 make out and in both 20, then 30 for the interval of 30 and 10 for
        // the interval of 10: the same speed on both sides.
        key.outTangent.asFloat = out * f.fNext;
        key.inTangent.asFloat = in * f.fPrev;
    }
    // An end key has one neighbour, so its tension, continuity and bias play no part here.
    keys_.At(0).outTangent.asFloat = keys_.At(1).value.asFloat - keys_.At(0).value.asFloat;
    keys_.At(n - 1).inTangent.asFloat = keys_.At(n - 1).value.asFloat - keys_.At(n - 2).value.asFloat;
}

void TcbFloatController::Interpolate(const TcbScalarKey& from, const TcbScalarKey& to, float s, void* value) const
{
    // At u = 0.5 the weights h00, h01, h10, h11 are 0.5, 0.5, 0.125 and -0.125, so equal tangents
    // cancel and the value lies midway between the keys.
    const HermiteWeights h = Hermite(Ease(s, from.easeOut, to.easeIn));
    *static_cast<float*>(value) = h.h00 * from.value.asFloat + h.h10 * from.outTangent.asFloat +
                                  h.h01 * to.value.asFloat + h.h11 * to.inTangent.asFloat;
}

void TcbIntController::Prepare()
{
    const int32_t n = keys_.Count();
    if (n <= 1) return;
    for (int32_t i = 1; i + 1 < n; ++i) {
        TcbScalarKey& key = keys_.At(i);
        const TcbScalarKey& before = keys_.At(i - 1);
        const TcbScalarKey& after = keys_.At(i + 1);
        // Truncating this early changes the curve. Differences of 5 on both sides with bias 0.5
        // give 7 and 2 instead of 7.5 and 2.5; with T = C = 0, out is then 7 - 2.5 = 4.5, cut to
        // 4, where the float controller gets 5.
        const int32_t g1 = TruncateToInt32(Difference(key.value.asInt, before.value.asInt) * (1.0f + key.bias));
        const int32_t g2 = TruncateToInt32(Difference(after.value.asInt, key.value.asInt) * (1.0f - key.bias));
        const float g3 = Difference(g2, g1);
        const float g1f = static_cast<float>(g1);
        const int32_t out = TruncateToInt32((1.0f - key.tension) * (g1f + g3 * (1.0f + key.continuity) / 2.0f));
        const int32_t in = TruncateToInt32((1.0f - key.tension) * (g1f + g3 * (1.0f - key.continuity) / 2.0f));
        const TcbTimeFactors f = TimeFactors(before.time, key.time, after.time);
        key.outTangent.asInt = TruncateToInt32(static_cast<float>(out) * f.fNext);
        key.inTangent.asInt = TruncateToInt32(static_cast<float>(in) * f.fPrev);
    }
    // Two int32 values can lie further apart than an int32 holds, hence the 64-bit difference
    // before SaturateToInt32.
    keys_.At(0).outTangent.asInt = SaturateToInt32(static_cast<int64_t>(keys_.At(1).value.asInt) -
                                                   keys_.At(0).value.asInt);
    keys_.At(n - 1).inTangent.asInt = SaturateToInt32(static_cast<int64_t>(keys_.At(n - 1).value.asInt) -
                                                      keys_.At(n - 2).value.asInt);
}

void TcbIntController::Interpolate(const TcbScalarKey& from, const TcbScalarKey& to, float s, void* value) const
{
    const HermiteWeights h = Hermite(Ease(s, from.easeOut, to.easeIn));
    const float sum = h.h00 * static_cast<float>(from.value.asInt) + h.h10 * static_cast<float>(from.outTangent.asInt) +
                      h.h01 * static_cast<float>(to.value.asInt) + h.h11 * static_cast<float>(to.inTangent.asInt);
    *static_cast<int32_t*>(value) = TruncateToInt32(sum);
}
