// TCB scalar controllers: type 0 (TcbFloatController, float) and type 7
// (TcbIntController, int32), over TcbScalarKey records.
//
// Prepare gives every key the tangents of a Kochanek-Bartels spline. For an
// interior key i with neighbours p(i - 1), p(i + 1) and its tension T,
// continuity C and bias B:
//   g1 = (p(i) - p(i - 1)) (1 + B),  g2 = (p(i + 1) - p(i)) (1 - B),
//   g3 = g2 - g1
//   outTangent = (1 - T) (g1 + g3 (1 + C) / 2) * fNext
//   inTangent  = (1 - T) (g1 + g3 (1 - C) / 2) * fPrev
// with the interval-length factors of TimeFactors (tcb_ease.h). The first
// key's outTangent is p(1) - p(0) and the last key's inTangent
// p(n - 1) - p(n - 2); with fewer than two keys Prepare does nothing.
//
// Between keys i and i + 1, with u = Ease (s, easeOut(i), easeIn(i + 1)) and
// the Hermite weights of u, the value is
//   h00 p(i) + h10 outTangent(i) + h01 p(i + 1) + h11 inTangent(i + 1).
//
// The integer controller keeps every derived quantity an int32 truncated
// toward zero: g1 and g2 before g3 is formed, both tangents after the
// tension step and again after the time factor, and the end tangents are
// integer differences. Its value is the sum above in single precision from
// the int32 fields, truncated toward zero (int_truncation.h says what
// happens outside the int32 range).
#pragma once

#include "kel/animation/key_records.h"
#include "kel/animation/keyed_controller.h"

#include <cstdint>

class TcbFloatController final : public KeyedController<TcbScalarKey> {
public:
    int32_t GetControllerType() const override { return 0; }
    void Prepare() override;

protected:
    void Interpolate(const TcbScalarKey& from, const TcbScalarKey& to, float s, void* value) const override;
};

class TcbIntController final : public KeyedController<TcbScalarKey> {
public:
    int32_t GetControllerType() const override { return 7; }
    void Prepare() override;

protected:
    void Interpolate(const TcbScalarKey& from, const TcbScalarKey& to, float s, void* value) const override;
};
