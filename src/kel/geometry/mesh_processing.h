// Post-processing of loaded geometry: face normals, vertex normals, bounds,
// and the geometric part of a flat mirror. The vertex weld is in weld.h.
//
// Everything here is single-threaded and works on the arrays it is given.
#pragma once

#include "kel/geometry/mesh_geometry.h"
#include "kel/math/float3.h"

#include <cstdint>
#include <vector>

struct Bounds;

// Face normal f <- Cross(b - a, c - b) / its length, for corners a, b, c. A
// degenerate face (zero cross product) gets the zero vector, so it adds
// nothing to vertex normals or to a mirror's normal.
void ComputeFaceNormals(MeshGeometry& geometry);

// One normal per vertex: the sum of the face normals of every corner at that
// vertex, not normalised.
void ComputeVertexNormals(MeshGeometry& geometry);

// The box as the mesh file stores it, center its midpoint, radius the
// distance from center to the farthest vertex (0 without vertices). The
// world members are left as they are.
void ComputeBounds(const MeshGeometry& geometry, Float3 boxMin, Float3 boxMax, Bounds& bounds);

// A flat mirror's plane: the normalised sum of the face normals (zero when
// the sum is zero), and the rectangle's corners in triangle-strip order:
// C0 = box max, C3 = box min, C1 and C2 from the first axis (x, y, z) in which
// the box is flat (|min - max| < 0.001). Returns false, leaving C1 and C2 as
// they are, when the box is flat in no axis.
Float3 MirrorNormal(const MeshGeometry& geometry);
bool MirrorCorners(Float3 boxMin, Float3 boxMax, Float3 corners[4]);
