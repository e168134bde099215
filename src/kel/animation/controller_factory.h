// CreateController: the controller class for a type code.
//
//   code  class                     value   interpolation
//   0     TcbFloatController        float   TCB spline with ease
//   1     TcbVectorController       Float3  TCB spline with ease
//   2     TcbRotationController     Quat4   spherical TCB spline with ease
//   3     LinearFloatController     float   linear
//   4     LinearVectorController    Float3  linear per component
//   5     LinearRotationController  Quat4   Slerp
//   6     LinearIntController       int32   linear, truncated toward zero
//   7     TcbIntController          int32   TCB spline, integer arithmetic
//   8     StepIntController         int32   step
//   9     StepFloatController       float   step
//   10    StepVectorController      Float3  step
//   11    StepRotationController    Quat4   step
//
// A new controller has no keys and an empty key array that grows by 256
// records. Any other code gives null: the caller (the object message that
// creates controllers) ends the program through FatalError with
// kWrongControllerType.
#pragma once

#include "animation/controller.h"

#include <cstdint>
#include <memory>

// The type codes of the table above.
enum ControllerType : int32_t {
    kControllerTcbFloat = 0,
    kControllerTcbVector = 1,
    kControllerTcbRotation = 2,
    kControllerLinearFloat = 3,
    kControllerLinearVector = 4,
    kControllerLinearRotation = 5,
    kControllerLinearInt = 6,
    kControllerTcbInt = 7,
    kControllerStepInt = 8,
    kControllerStepFloat = 9,
    kControllerStepVector = 10,
    kControllerStepRotation = 11,
};

inline constexpr const char* kWrongControllerType = "Wrong controller type";

std::unique_ptr<Controller> CreateController(int32_t type);

// The bytes of the value a controller of `type` writes: 4, 12 (Float3) or 16
// (Quat4); 0 for a code that names no controller. Header-only, for the tools.
constexpr uint32_t ControllerValueSize(int32_t type)
{
    switch (type) {
    case kControllerTcbFloat: case kControllerLinearFloat: case kControllerLinearInt: case kControllerTcbInt:
    case kControllerStepInt: case kControllerStepFloat:
        return 4;
    case kControllerTcbVector: case kControllerLinearVector: case kControllerStepVector:
        return 12;
    case kControllerTcbRotation: case kControllerLinearRotation: case kControllerStepRotation:
        return 16;
    default:
        return 0;
    }
}
