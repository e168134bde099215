// TcbVectorController (type 1): a TCB spline through Float3 keys
// (TcbVectorKey records).
//
// Prepare computes the tangents of each component exactly as the float
// controller does (tcb_scalar_controllers.h). Between keys i and i + 1,
// with u the eased fraction and h its Hermite weights, each component is
//   h00 p(i) + (1 - u) h10 outTangent(i) + h01 p(i + 1) + u h11 inTangent(i + 1):
// unlike the scalar form, the outgoing tangent term carries the extra factor
// (1 - u) and the incoming one the factor u. Both forms pass through the
// keys, and with both tangents equal to p(i + 1) - p(i) both move in a
// straight line along the eased fraction.
#pragma once

#include "kel/animation/key_records.h"
#include "kel/animation/keyed_controller.h"

#include <cstdint>

class TcbVectorController final : public KeyedController<TcbVectorKey> {
public:
    int32_t GetControllerType() const override { return 1; }
    void Prepare() override;

protected:
    void Interpolate(const TcbVectorKey& from, const TcbVectorKey& to, float s, void* value) const override;
};
