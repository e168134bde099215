/*
 * Evaluates a spherical spline in two stages. Prepare derives control rotations from neighbouring
 * keys and stores them in the keys; Interpolate then shapes a Bezier curve with the earlier key's
 * outControl and the later key's inControl. Prepare therefore has to run again after keys change,
 * before the next evaluation between keys.
 */
#include "kel/animation/tcb_rotation_controller.h"

#include "kel/animation/tcb_ease.h"
#include "kel/math/quat4.h"

namespace {

// The math library has no quaternion sum or scaling; the spline needs both,
// componentwise.
Quat4 Sum(const Quat4& a, const Quat4& b)
{
    return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z};
}

Quat4 Scaled(const Quat4& q, float f)
{
    return {q.w * f, q.x * f, q.y * f, q.z * f};
}

// Normalize ((q + control) / 3): the inner Bezier point next to q.
Quat4 BezierPoint(const Quat4& q, const Quat4& control)
{
    // The sum of a unit q and a unit control bisects the angle between them. A longer control
    // pulls the point towards itself, which is how the time factor left in its length takes
    // effect.
    const Quat4 sum = Sum(q, control);
    Quat4 point{sum.w / 3.0f, sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f};
    point.Normalize();
    return point;
}

constexpr float kThird = 1.0f / 3.0f;

} // namespace

void TcbRotationController::Prepare()
{
    const int32_t n = keys_.Count();
    if (n <= 1) return;
    for (int32_t i = 1; i + 1 < n; ++i) {
        TcbRotationKey& key = keys_.At(i);
        const TcbRotationKey& before = keys_.At(i - 1);
        const TcbRotationKey& after = keys_.At(i + 1);
        const Quat4 a = Slerp(key.value, before.value, -(1.0f + key.bias) * kThird);
        const Quat4 d = Slerp(key.value, after.value, (1.0f - key.bias) * kThird);
        const Quat4 outgoing = Slerp(a, d, (1.0f + key.continuity) * 0.5f);
        const Quat4 incoming = Slerp(a, d, 0.5f - key.continuity * 0.5f);
        const TcbTimeFactors f = TimeFactors(before.time, key.time, after.time);
        // This parameter is the negative of the one below, which puts inControl on the opposite
        // side of the key. Tension 0 gives -1 and 1; tension 1 gives 0 for both, so each control
        // is the key's own rotation, scaled.
        key.inControl = Scaled(Slerp(key.value, incoming, key.tension - 1.0f), f.fNext);
        key.outControl = Scaled(Slerp(key.value, outgoing, 1.0f - key.tension), f.fPrev);
    }
    // The first key's inControl and the last key's outControl are not written, since no interval
    // reads them. With two keys the loop is skipped.
    TcbRotationKey& first = keys_.At(0);
    first.outControl = Slerp(first.value, keys_.At(1).value,
                             (1.0f - first.tension) * (1.0f + first.continuity * first.bias) * kThird);
    TcbRotationKey& last = keys_.At(n - 1);
    last.inControl = Slerp(last.value, keys_.At(n - 2).value,
                           (1.0f - last.tension) * (1.0f - last.continuity * last.bias) * kThird);
}

void TcbRotationController::Interpolate(const TcbRotationKey& from, const TcbRotationKey& to, float s,
                                        void* value) const
{
    const float u = Ease(s, from.easeOut, to.easeIn);
    const Quat4 l = BezierPoint(from.value, from.outControl);
    const Quat4 m = BezierPoint(to.value, to.inControl);
    const Quat4 a1 = Slerp(from.value, l, u);
    const Quat4 a2 = Slerp(l, m, u);
    const Quat4 a3 = Slerp(m, to.value, u);
    const Quat4 b1 = Slerp(a1, a2, u);
    const Quat4 b2 = Slerp(a2, a3, u);
    *static_cast<Quat4*>(value) = Slerp(b1, b2, u);
}
