// A mesh file told in readable lines, one fact a line:
//
//   type 1 indexed
//   vertices 8
//   normals 6
//   faces 12
//   corner normals yes
//   face normals no
//   texture coordinates yes
//   material "steel"            (or: material -)
//   weld 0.001                  (or: weld no)
//   compute face normals no
//   compute vertex normals yes
//   color 255,128,0
//   box -0.5,-0.5,-0.5 0.5,0.5,0.5
//
// Numbers are printed with %g.
#pragma once

#include "kel/geometry/mesh_file.h"

#include <string>

std::string DumpMeshFile(const MeshFileData& mesh);

// The smallest box around the vertices; zero when there are none.
void BoxOfVertices(MeshFileData* mesh);
