// Linear controllers (types 3 to 6): between two keys the value moves along
// the straight line (or great-circle arc) from the earlier key's value to
// the later one's, with the fraction s of the interval that has passed.
//
//   type  class                     written value, a and b the two keys
//   3     LinearFloatController     (1 - s) * a + s * b
//   4     LinearVectorController    per component (1 - s) * a + s * b
//   5     LinearRotationController  Slerp (a, b, s): no flip to the shorter
//                                   arc, no renormalisation
//   6     LinearIntController       (1 - s) * a + s * b in single precision,
//                                   truncated toward zero (int_truncation.h)
//
// Types 3 and 6 store ScalarKey records, 4 VectorKey, 5 RotationKey. There
// is no spline data: Prepare does nothing.
#pragma once

#include "kel/animation/key_records.h"
#include "kel/animation/keyed_controller.h"

#include <cstdint>

class LinearFloatController final : public KeyedController<ScalarKey> {
public:
    int32_t GetControllerType() const override { return 3; }

protected:
    void Interpolate(const ScalarKey& from, const ScalarKey& to, float s, void* value) const override;
};

class LinearVectorController final : public KeyedController<VectorKey> {
public:
    int32_t GetControllerType() const override { return 4; }

protected:
    void Interpolate(const VectorKey& from, const VectorKey& to, float s, void* value) const override;
};

class LinearRotationController final : public KeyedController<RotationKey> {
public:
    int32_t GetControllerType() const override { return 5; }

protected:
    void Interpolate(const RotationKey& from, const RotationKey& to, float s, void* value) const override;
};

class LinearIntController final : public KeyedController<ScalarKey> {
public:
    int32_t GetControllerType() const override { return 6; }

protected:
    void Interpolate(const ScalarKey& from, const ScalarKey& to, float s, void* value) const override;
};
