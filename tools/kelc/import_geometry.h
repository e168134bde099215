// One assimp mesh as the engine's mesh file tables, for `kelc import`.
//
// Every face is a triangle by then (import_reader.h); the positions become
// the vertices, the normals (from the file, or computed by assimp) one per
// vertex through the corner normal indices, and texture coordinate channel
// 0, when the mesh has one, a pair per corner in the engine's convention:
// the engine addresses a stored image from its first row at t = 0, while
// assimp hands every format over with v counted from the image's last row
// (it turns glTF's top-down v round), so t = 1 - v.
//
// A position that is not finite is outside input the engine cannot draw:
// the triangles that use it are left out (a note says so), and its value is
// set to 0 so that the box stays sound. A normal that is not finite becomes
// +Z. A corner naming a vertex outside the mesh is an error.
#pragma once

#include "import_notes.h"
#include "kel/geometry/mesh_file.h"

#include <string>

struct aiMesh;

// False when the mesh has no triangle left (points or lines only, or every
// triangle left out); `error` says so only for a fault in the data.
bool ConvertMesh(const aiMesh& mesh, const std::string& materialName, MeshFileData* out, ImportNotes* notes,
                 std::string* error);
