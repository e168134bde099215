// The demo's procedural shapes, built as OBJ meshes (obj_mesh.h). Sizes are
// in scene units; +y is up. Every shape closes without seams in its
// vertices (texture coordinates wrap on their own), so normals summed per
// vertex are smooth across it, and no triangle has zero area.
#pragma once

#include "obj_mesh.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A square of `size` in the x-z plane, `cells` by `cells` quads, raised by
// fractal noise of field `seed` up to `height`, with a valley along z whose
// floor lies near y = 0.
ObjMesh MakeTerrain(double size, int cells, double height, uint32_t seed);

// The (p, q) torus knot on a torus of ring radius `radius`, as a tube of
// radius `tube` with `segments` rings along the curve and `sides` around.
ObjMesh MakeTorusKnot(int p, int q, double radius, double tube, int segments, int sides);

// The profile (radius, y) pairs, from the bottom up, turned about the y
// axis in `segments` steps. A pair with radius 0 is a single point on the
// axis (a closed bottom or top).
ObjMesh MakeLathe(const std::vector<std::pair<double, double>>& profile, int segments);

// The inside of a box `width` (x) by `depth` (z) by `height` (y), floor at
// y = 0: five faces (floor, ceiling, and the walls but the one at +z, where
// the camera comes in), each a grid of `cells` by `cells` quads facing
// inward, so that point and spot lights show on them.
ObjMesh MakeRoom(double width, double depth, double height, int cells);
