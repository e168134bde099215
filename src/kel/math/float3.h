// Float3: a point or direction of three single-precision floats.
//
// A plain value (x, y, z in this order, 12 bytes, no padding) that may be
// handed to anything expecting three consecutive floats, such as
// glVertex3fv. There is no constructor: write Float3{x, y, z} or Set.
//
// Operations that change the vector in place are members; operations that
// compute a new value from their arguments are free functions. Everything
// is computed in single precision and allocates nothing. Nothing here checks
// its input: a zero-length vector in CosAngle, or w = 0 in ProjectToWindow,
// gives infinities or NaNs as the formulas do.
//
// Matrices multiply column vectors on the right (p' = M * p) and are stored in
// OpenGL order, element 4 * column + row (see matrix44.h).
#pragma once

struct Matrix44;
struct Quat4;

struct Float3 {
    float x, y, z;

    void Set(float newX, float newY, float newZ);
    void Copy(const Float3& from);

    // v <- M * v as a point: the upper 3x4 block of M, translation included.
    // Row 3 of M is ignored; there is no division by w.
    void TransformPoint(const Matrix44& m);
    // v <- M * v as a direction: the upper-left 3x3 block only.
    void TransformDirection(const Matrix44& m);

    // Scales each component by its own factor: about `pivot` when given
    // (v_i <- pivot_i + s_i * (v_i - pivot_i)), about the origin when pivot is
    // null.
    void ScaleAbout(float sx, float sy, float sz, const Float3* pivot);

    // Mirrors v in the plane through the origin with normal n:
    // v <- v - 2 * ((v . n) / (n . n)) * n. n need not be of unit length.
    void Reflect(Float3 n);

    // Maps an object-space point to window coordinates, as gluProject does
    // but with an explicit depth range: eye = MV * v, clip = P * eye, then
    // divided by the clip w; x and y land in the viewport (x, y, width,
    // height), z in [depthNear, depthFar].
    void ProjectToWindow(const Matrix44& modelview, const Matrix44& projection, float viewX, float viewY,
                         float viewWidth, float viewHeight, float depthNear, float depthFar);

    // Treated as a position: moves by d along the axes of an object with this
    // scale and rotation, position <- position + R * (S * d), so d is stretched
    // by the scale before it is turned.
    void TranslateLocal(Float3 scale, const Quat4& rotation, Float3 d);
};

static_assert(sizeof(Float3) == 3 * sizeof(float), "Float3 must be three packed floats");

Float3 Subtract(Float3 a, Float3 b); // a - b
Float3 Scale(Float3 a, float s);     // s * a
float Dot(Float3 a, Float3 b);
Float3 Cross(Float3 a, Float3 b); // right-handed: Cross(x, y) = z
float Length(Float3 a);           // sqrt(a . a)
float SquaredDistance(Float3 a, Float3 b);

// The squared distance from precomputed componentwise squares: a2 and b2 hold
// (a.x^2, a.y^2, a.z^2) and (b.x^2, b.y^2, b.z^2). Sums -2 a_i b_i + a2_i + b2_i
// over the three components. Cancellation can make that sum slightly negative
// for nearby points; the result is then 0, never negative.
float SquaredDistanceFromSquares(Float3 a, Float3 b, Float3 a2, Float3 b2);

// (a . b) / |a| / |b|: the cosine of the angle between a and b.
float CosAngle(Float3 a, Float3 b);
