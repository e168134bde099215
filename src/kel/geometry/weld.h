// The vertex weld of loaded geometry.
//
// Two vertices are near when |dx|, |dy| and |dz| are all below the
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

#include "kel/geometry/mesh_geometry.h"
#include "kel/math/float3.h"

#include <cstdint>
#include <vector>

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
