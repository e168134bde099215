// Built-in shapes as mesh file tables, centred on the origin, with one normal
// per vertex of the shape's surface (corner normal indices), texture
// coordinates on every corner, and triangles wound counter-clockwise seen
// from outside.
//
//   cube      size (edge length, 1)
//   sphere    radius (1), segments (around, 32), rings (pole to pole, 16)
//   torus     radius (ring, 1), tube (0.25), segments (32), sides (16)
//   plane     size (1), segments (per side, 1): in y = 0, facing +y
//   cylinder  radius (0.5), height (1), segments (32): axis y, capped
#pragma once

#include "kel/geometry/mesh_file.h"

#include <map>
#include <string>

// Fills the tables of `mesh`. `params` maps parameter names to values; a
// name the shape does not know, a size that is not above 0, or too few
// segments (cube none, sphere 3 around and 2 rings, torus 3 and 3, plane 1,
// cylinder 3) is an error.
bool MakePrimitive(const std::string& shape, const std::map<std::string, double>& params, MeshFileData* mesh,
                   std::string* error);
