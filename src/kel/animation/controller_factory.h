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
// The codes and the sizes of the values are in kel_vocabulary.h. A new
// controller has no keys and an empty key array that grows by 256
// records. Any other code gives null: the caller (the object message that
// creates controllers) ends the program through FatalError with
// kWrongControllerType.
#pragma once

#include "kel/animation/controller.h"
#include "kel/kel_vocabulary.h"

#include <cstdint>
#include <memory>

inline constexpr const char* kWrongControllerType = "Wrong controller type";

std::unique_ptr<Controller> CreateController(int32_t type);
