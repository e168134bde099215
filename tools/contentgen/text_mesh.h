// Titles as meshes: a line of text rendered with FreeType at a pixel size,
// each set pixel a square of the mesh, merged into rectangles. The mesh lies
// in the x-z plane facing +y, read from +y with +x to the right and -z up
// (the view of a camera without rotation), centred on the origin, one pixel
// `cell` units wide.
#pragma once

#include "obj_mesh.h"

#include <string>

// False with the reason in `error` when the font cannot be read or a
// character has no glyph in it. `text` is UTF-8.
bool MakeTextMesh(const std::string& fontPath, const std::string& text, int pixels, double cell, ObjMesh* mesh,
                  std::string* error);
