// Wavefront OBJ to mesh file tables.
//
// Positions become the vertices (all of them, in file order). Faces of every
// object and group are taken in file order; a face with more than three
// corners, however many, is fanned into triangles around its first corner.
// When every corner names a normal, the file's normals and corner normal
// indices are kept; when some corner names a texture coordinate, every corner
// gets one (0, 0 where the file gives none). A texture coordinate (u, v) is
// stored as (u, 1 - v): OBJ counts v from the image's bottom, the engine from
// its top row. Lines, points, groups and materials are not read.
//
// The file is outside input: numbers must be whole, finite numbers, and every
// index must name an element of the file (counted from 1, or from the end
// when negative); anything else is refused with the file and line.
#pragma once

#include "kel/geometry/mesh_file.h"

#include <string>
#include <string_view>

// Fills the tables of `mesh` (vertices, normals, corners, texture
// coordinates); false with a message when the file cannot be read, is
// malformed or has no triangles.
bool ImportObj(const std::string& path, MeshFileData* mesh, std::string* error);
// The same for the file's text; `path` names it in messages.
bool ParseObj(std::string_view text, const std::string& path, MeshFileData* mesh, std::string* error);
