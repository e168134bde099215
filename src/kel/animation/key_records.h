// Key records: the fixed-size records that controllers keep in their KeyArray.
//
// Every record starts with its time, a signed count of 5 ms clock ticks
// relative to the start of the key's scene. The fields follow in the order
// listed; all are 4 bytes, so a record has no padding.
//
//   record          fields after time                                  types
//   ScalarKey       value (int32 or float)                             3 6 8 9
//   VectorKey       value Float3                                       4 10
//   RotationKey     value Quat4                                        5 11
//   TcbScalarKey    tension continuity bias easeOut easeIn,            0 7
//                   value, outTangent, inTangent (int32 or float)
//   TcbVectorKey    the five TCB floats, value outTangent inTangent    1
//                   (Float3)
//   TcbRotationKey  the five TCB floats, value inControl outControl    2
//                   (Quat4)
//
// A default-constructed record holds the initial values: zero everywhere
// except each Quat4 field, which starts as the identity (1, 0, 0, 0). New
// key storage is made of such records, and LoadKeys leaves the fields that
// scripts never carry (tangents, controls) at these values until the TCB
// controller's Prepare computes them.
#pragma once

#include "kel/math/float3.h"
#include "kel/math/quat4.h"

#include <cstdint>

// The 32-bit value of a scalar key: the integer controllers (types 6, 7, 8)
// use asInt, the float controllers (types 0, 3, 9) asFloat. Scripts give the
// bits, which are stored unchanged whichever member the controller reads.
union ScalarValue {
    int32_t asInt;
    float asFloat;
};

static_assert(sizeof(ScalarValue) == 4, "a scalar key value is 32 bits");

struct ScalarKey {
    int32_t time = 0;
    ScalarValue value = {0};
};

struct VectorKey {
    int32_t time = 0;
    Float3 value = {0.0f, 0.0f, 0.0f};
};

struct RotationKey {
    int32_t time = 0;
    Quat4 value = {1.0f, 0.0f, 0.0f, 0.0f};
};

// Tension, continuity and bias shape the curve's tangent at the key; easeOut
// slows the start of the interval after the key and easeIn the end of the
// interval before it (see tcb_ease.h).
struct TcbScalarKey {
    int32_t time = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeOut = 0.0f;
    float easeIn = 0.0f;
    ScalarValue value = {0};
    ScalarValue outTangent = {0};
    ScalarValue inTangent = {0};
};

struct TcbVectorKey {
    int32_t time = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeOut = 0.0f;
    float easeIn = 0.0f;
    Float3 value = {0.0f, 0.0f, 0.0f};
    Float3 outTangent = {0.0f, 0.0f, 0.0f};
    Float3 inTangent = {0.0f, 0.0f, 0.0f};
};

struct TcbRotationKey {
    int32_t time = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeOut = 0.0f;
    float easeIn = 0.0f;
    Quat4 value = {1.0f, 0.0f, 0.0f, 0.0f};
    Quat4 inControl = {1.0f, 0.0f, 0.0f, 0.0f};
    Quat4 outControl = {1.0f, 0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(ScalarKey) == 8);
static_assert(sizeof(VectorKey) == 16);
static_assert(sizeof(RotationKey) == 20);
static_assert(sizeof(TcbScalarKey) == 36);
static_assert(sizeof(TcbVectorKey) == 60);
static_assert(sizeof(TcbRotationKey) == 72);
