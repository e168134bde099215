// Matrix44: a 4x4 single-precision matrix stored exactly as OpenGL 1.x wants
// it, so `m` goes to glLoadMatrixf and glMultMatrixf unchanged.
//
// Layout: element m[4 * column + row]. Elements 12, 13, 14 hold the
// translation, 3, 7, 11 the projective row, and 15 is 1 for every affine
// matrix. Points are column vectors multiplied on the right: p' = M * p
// (Float3::TransformPoint).
//
// The type has no constructor and starts out undefined. Matrix44::Identity()
// gives the identity; the From* functions and ComposeTRS build new matrices;
// the members change a matrix in place.
//
// Composition order: applying M and then N to a point is the matrix N * M,
// and m.Multiply(n) sets m to n * m, so the matrix passed in acts last.
// LookAt composes the same way. Frustum and Perspective overwrite the matrix.
//
// Nothing is checked: a singular block in Inverse3x3 or a zero-length
// vector in LookAt gives infinities or NaNs.
#pragma once

#include "kel/math/float3.h"
#include "kel/math/quat4.h"

struct Matrix44 {
    float m[16];

    static Matrix44 Identity();

    // m <- n * m: m acts first, then n.
    void Multiply(const Matrix44& n);

    // Replaces the upper-left 3x3 block by its inverse (adjugate divided by
    // the determinant), which undoes rotation and scale together, and clears
    // the rest to the identity's: 3, 7, 11, 12, 13, 14 become 0 and 15 becomes 1.
    void Inverse3x3();

    // m <- V * m, where V is the standard OpenGL view matrix of a camera at
    // eye looking at center, with up giving the upward direction (it need
    // not be perpendicular to the view direction, nor of unit length).
    void LookAt(Float3 eye, Float3 center, Float3 up);

    // Sets m to the glFrustum perspective matrix for the near-plane
    // rectangle (left, right, bottom, top) and the distances nearZ, farZ.
    void Frustum(float left, float right, float bottom, float top, float nearZ, float farZ);

    // Sets m to a symmetric Frustum with vertical field of view fovY
    // (radians) and width / height ratio aspect.
    void Perspective(float fovY, float aspect, float nearZ, float farZ);
};

static_assert(sizeof(Matrix44) == 16 * sizeof(float), "Matrix44 must be sixteen packed floats");

Float3 GetTranslation(const Matrix44& m); // (m[12], m[13], m[14])

Matrix44 FromScale(Float3 s);       // diagonal (s.x, s.y, s.z, 1)
Matrix44 FromTranslation(Float3 t); // identity with translation t
// The rotation matrix of q, with translation 0 and element 15 = 1. q is not
// normalised first: a quaternion that is not of unit length also scales.
Matrix44 FromQuat4(const Quat4& q);

// An object's local matrix T * R * S: scale first, then rotate, then
// translate.
Matrix44 ComposeTRS(Float3 position, Float3 scale, const Quat4& rotation);
