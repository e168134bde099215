// Step controllers (types 8 to 11): between two keys they hold the value of
// the earlier key, so the property jumps at each key's time.
//
//   type  class                   value  key record
//   8     StepIntController       int32  ScalarKey
//   9     StepFloatController     float  ScalarKey
//   10    StepVectorController    Float3 VectorKey
//   11    StepRotationController  Quat4  RotationKey
//
// The value is copied as it is stored. There is no spline data: Prepare does
// nothing.
#pragma once

#include "kel/animation/key_records.h"
#include "kel/animation/keyed_controller.h"

#include <cstdint>
#include <cstring>

template <typename Key, int32_t kType>
class StepController final : public KeyedController<Key> {
public:
    int32_t GetControllerType() const override { return kType; }

protected:
    void Interpolate(const Key& from, const Key&, float, void* value) const override
    {
        std::memcpy(value, &from.value, sizeof from.value);
    }
};

using StepIntController = StepController<ScalarKey, 8>;
using StepFloatController = StepController<ScalarKey, 9>;
using StepVectorController = StepController<VectorKey, 10>;
using StepRotationController = StepController<RotationKey, 11>;
