// TcbRotationController (type 2): a spherical TCB spline through Quat4 keys
// (TcbRotationKey records).
//
// Prepare gives every key two control rotations, built with Slerp (which
// extrapolates along the same great circle for parameters outside [0, 1]).
// For an interior key q(i) with tension T, continuity C and bias B:
//   A  = Slerp (q(i), q(i - 1), -(1 + B) / 3)   past q(i), away from q(i - 1)
//   D  = Slerp (q(i), q(i + 1), (1 - B) / 3)
//   S+ = Slerp (A, D, (1 + C) / 2),  S- = Slerp (A, D, 1/2 - C / 2)
//   inControl  = Slerp (q(i), S-, T - 1) * fNext
//   outControl = Slerp (q(i), S+, 1 - T) * fPrev
// where the time factors of TimeFactors (tcb_ease.h) scale all four
// components without renormalising; note that here the incoming control
// takes the next interval's factor. The end keys get
//   outControl(0)   = Slerp (q(0), q(1), (1 - T) (1 + C B) / 3)
//   inControl(n-1)  = Slerp (q(n - 1), q(n - 2), (1 - T) (1 - C B) / 3)
// with their own T, C and B. Fewer than two keys: Prepare does nothing.
//
// Between keys i and i + 1, with u the eased fraction, the value is a
// spherical Bezier curve by repeated Slerp:
//   L = Normalize ((q(i) + outControl(i)) / 3),
//   M = Normalize ((q(i + 1) + inControl(i + 1)) / 3)
//   a1 = Slerp (q(i), L, u), a2 = Slerp (L, M, u), a3 = Slerp (M, q(i + 1), u)
//   b1 = Slerp (a1, a2, u), b2 = Slerp (a2, a3, u)
//   value = Slerp (b1, b2, u)
// Key rotations are used as they are given, normalised or not.
#pragma once

#include "kel/animation/key_records.h"
#include "kel/animation/keyed_controller.h"

#include <cstdint>

class TcbRotationController final : public KeyedController<TcbRotationKey> {
public:
    int32_t GetControllerType() const override { return 2; }
    void Prepare() override;

protected:
    void Interpolate(const TcbRotationKey& from, const TcbRotationKey& to, float s, void* value) const override;
};
