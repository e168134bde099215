// The readable material description that `kelc material` compiles, one
// setting a line, every one optional (an empty description is the default
// material: black, opaque, smooth, one-sided, no texture):
//
//   ambient 0.2 0.2 0.2      colours: three numbers 0..1, or #RRGGBB
//   diffuse #FF8000
//   specular 1 1 1
//   emission #000000
//   shininess 0.5            0..1 (the engine's exponent is 128 times it)
//   opacity 0.8              0..1
//   two-sided                light both faces, no culling; also "two-sided no"
//   transparent              drawn in the blended pass; also "transparent no"
//   flat                     flat shading (face normals); "smooth" is the default
//   texture "wood.tex"       the texture file's name; texture - for none
//
// A '#' that does not start a colour, and '//', start a comment to the end of
// the line. A setting given twice is an error. Numbers become colour bytes
// rounded to the nearest. Errors read FILE:LINE: message.
//
// `kelc dump` prints a material file in this form, so its output compiles
// back to the same file.
#pragma once

#include "kel/materials/material_file.h"

#include <string>

// Fills `material` from the description `text`; false with "FILE:LINE:
// message" in `error` (FILE is `fileName`).
bool ParseMaterialDescription(const std::string& text, const std::string& fileName, MaterialFileData* material,
                              std::string* error);
