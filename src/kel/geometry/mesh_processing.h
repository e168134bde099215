// Post-processing of loaded geometry: vertex weld, face normals, vertex
// normals, bounds, and the geometric part of a flat mirror.
//
// Weld: two vertices are near when |dx|, |dy| and |dz| are all below the
// tolerance (in single precision, as written). Vertices are taken in index
// order; each one merges into the lowest-indexed surviving vertex before it
// that is near, or survives if there is none. This is exactly the result of
// comparing every pair (i < j) in order and skipping merged vertices, which
// WeldMapPairwise does in O(n^2) as the reference. WeldMap finds the same
// survivors with cells twice the tolerance's size, in one of two ways
// picked by size: small meshes probe a hash table of cells (8 per vertex)
// in index order; large ones group the vertices by cell (a radix sort on a
// packed 64-bit cell key), list each cell's non-empty neighbours in one
// sweep over the cells, and compare each vertex, in index order, with the
// survivors of those cells (a cell with no non-empty neighbour within reach
// is compared with itself only). A span of cells too wide for one key uses
// the hash table. A tolerance that is not above 0 (or NaN)
// merges nothing; a vertex with a non-finite coordinate is never near any.
//
// ApplyWeld then removes the merged vertices (the survivors keep their order)
// and points every corner at its survivor's new index. Normal indices are left
// as they are; normals are not touched.
//
// Everything here is single-threaded and works on the arrays it is given.
#pragma once

#include "geometry/mesh_geometry.h"
#include "math/float3.h"

#include <cstdint>
#include <vector>

struct Bounds;

// For each vertex, the index of the vertex it merges into (itself when it
// survives). Both give the same result.
std::vector<uint32_t> WeldMapPairwise(const Float3* vertices, uint32_t count, float tolerance);
std::vector<uint32_t> WeldMap(const Float3* vertices, uint32_t count, float tolerance);

// The two ways WeldMap finds the map, callable on their own so that tests
// and benchmarks reach both at any size; each gives the same map as the
// others.
std::vector<uint32_t> WeldMapHashed(const Float3* vertices, uint32_t count, float tolerance);
std::vector<uint32_t> WeldMapGrouped(const Float3* vertices, uint32_t count, float tolerance);

// Removes merged vertices and renumbers the corners; `map` is a weld map of
// `geometry.vertices`. Returns the number of vertices removed.
uint32_t ApplyWeld(MeshGeometry& geometry, const std::vector<uint32_t>& map);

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
