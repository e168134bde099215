// The engine's math: the linear algebra of Float3, Quat4 and Matrix44, and
// beside it the plain values that every subsystem shares: Bounds
// (bounds.h), Color4 (color4.h) and the saturating conversions to int32
// (int_truncation.h).
//
// Three plain value types with no constructors, no hierarchy and no error
// reporting, single precision throughout, and nothing that allocates:
//   Float3    x, y, z                       float3.h
//   Quat4     w, x, y, z (scalar first)     quat4.h
//   Matrix44  float m[16], OpenGL order     matrix44.h
//
// Conventions every caller relies on:
// - OpenGL's right-handed coordinates; all angles are radians.
// - Matrices hold m[4 * column + row] and multiply column vectors on the
//   right. Applying M and then N is N * M; Matrix44::Multiply(n) is m <- n * m.
// - Quat4::Multiply(r) is q <- q (x) r, where r acts first.
// - An object's local matrix is ComposeTRS: translate * rotate * scale.
// - Where a tolerance is used it is 0.001: an absolute value below it counts
//   as zero.
// - Degenerate input (zero-length vectors, singular matrices) gives
//   infinities or NaNs, never a trap or an exception.
//
// All operations are pure functions of their arguments with no shared
// state, so any thread may call them.
#pragma once

#include "kel/math/bounds.h"
#include "kel/math/color4.h"
#include "kel/math/float3.h"
#include "kel/math/int_truncation.h"
#include "kel/math/matrix44.h"
#include "kel/math/power_of_two.h"
#include "kel/math/quat4.h"
