// A material file told in the description form of material_description.h,
// every setting on its own line, so the dump compiles back to the same file:
//
//   # material file, 57 bytes
//   ambient #0A141E
//   diffuse #FF8000
//   specular #010203
//   emission #2800FF
//   shininess 0.5
//   opacity 0.75
//   two-sided yes
//   flat
//   transparent yes
//   texture "wood.tex"          (or: texture -)
//
// Numbers are printed with %g, or with nine digits where %g would not give
// the same float back. A flag or shading stored as a value other than 0 or 1
// is noted in a comment ("# stored as 7").
#pragma once

#include "kel/materials/material_file.h"

#include <cstddef>
#include <string>

std::string DumpMaterialFile(const MaterialFileData& material, size_t fileSize);
