// Animation: controllers that write an object's position, rotation, scale
// or another numbered value from time-sorted keys.
//
// What it does. A controller (controller.h) holds keys (key_records.h) in a
// KeyArray (key_array.h) sorted by time, and Evaluate writes the value for a
// time: 4 bytes (int32 or float), a Float3 or a Quat4. There are twelve
// controller types, four value kinds times three ways between keys: step
// (step_controllers.h), linear (linear_controllers.h) and TCB spline with
// ease (tcb_scalar_controllers.h, tcb_vector_controller.h,
// tcb_rotation_controller.h, tcb_ease.h). CreateController
// (controller_factory.h) maps a type code to its class.
//
// Time. Every time is a signed 32-bit count of 5 ms clock ticks; objects
// evaluate their controllers at their scene's local time, so key times are
// relative to the start of the scene. Before its first key a controller
// holds the first value, after its last key the last value; it never loops
// or extrapolates.
//
// Lifecycle, as the scripts drive it:
//   1. CreateController (type) -> an empty controller, owned by its object
//      through std::unique_ptr (null for an unknown type: the caller ends
//      the program with kWrongControllerType).
//   2. LoadKeys (block, available) replaces all keys with those of a script
//      key block (script_keys.h); a block that claims more bytes than
//      available is refused with the result 0 and changes nothing.
//   3. Prepare derives the TCB tangents and controls; it runs after every
//      LoadKeys and at no other time.
//   4. Evaluate (localTime, &property, size of the property) while the
//      object lives; it writes no more than that size, whatever the value
//      kind (objects/controller_slot.h gives each slot's size).
//
// What it does not do: it does not know scene objects or their controller
// slots, refuse a value kind that does not fit the property (it only cuts
// the write to the property's size), or normalise rotations. Nothing
// allocates during Evaluate.
//
// Threads: none of this is thread-safe; a controller is used by the one
// thread that owns its object.
#pragma once

#include "kel/animation/controller.h"
#include "kel/animation/controller_factory.h"
#include "kel/animation/key_records.h"
