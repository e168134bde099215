// Quat4: a rotation as a quaternion, scalar part first.
//
// w is the cosine of half the rotation angle and (x, y, z) the rotation axis
// times the sine of half the angle; the identity is (1, 0, 0, 0). There is no
// constructor: write Quat4{w, x, y, z} or Quat4::Identity().
//
// Quaternions are used as they are given: only Normalize rescales one, and
// no operation here normalises its input or its result. Angles are radians.
// A tolerance of 0.001 applies where an angle is tested against zero
// (FromAxisAngle, Slerp).
//
// Composition order: q.Multiply(r) sets q to the Hamilton product q (x) r,
// whose matrix is FromQuat4(q) * FromQuat4(r), so r acts first and q after
// it. Note that Matrix44::Multiply composes the other way round.
#pragma once

#include "kel/math/float3.h"

struct Quat4 {
    float w, x, y, z;

    static Quat4 Identity();

    // q <- q (x) r (Hamilton product).
    void Multiply(const Quat4& r);
    // q <- q (x) FromAxisAngle(angle, (axisX, axisY, axisZ)): a turn about an
    // axis of q's own frame.
    void Rotate(float angle, float axisX, float axisY, float axisZ);
    // Divides all four components by the quaternion's length.
    void Normalize();

    // Sets q to the orientation whose local -Z axis points along dir and
    // whose local +Y axis leans toward up. First the shortest turn carrying
    // -Z onto dir, then, inside that frame, the turn carrying +Y onto up as
    // seen from there. A step that is a half turn (within 0.001 radians)
    // has no shortest axis and takes a fixed one instead: dir opposite to -Z
    // turns about +Y, and up opposite to +Y (in the turned frame) about the
    // local Z axis, so -Z stays on dir.
    void LookRotation(Float3 dir, Float3 up);
};

static_assert(sizeof(Quat4) == 4 * sizeof(float), "Quat4 must be four packed floats");

// The turn by `angle` about `axis` (any non-zero length). An angle with
// absolute value below 0.001 gives exactly the identity, whatever the axis;
// a larger angle about a zero axis gives NaNs.
Quat4 FromAxisAngle(float angle, Float3 axis);

// Spherical interpolation from a (t = 0) to b (t = 1) along the arc through
// the two as given: there is no sign flip toward the shorter arc, so for
// a . b < 0 the path is the longer one, and the result is not renormalised.
// When the angle between a and b is below 0.001 (equal quaternions among
// them) the result is a, unchanged.
Quat4 Slerp(const Quat4& a, const Quat4& b, float t);
