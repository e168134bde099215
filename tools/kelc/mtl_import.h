// One material of a Wavefront MTL file.
//
//   Ka, Kd, Ks, Ke   ambient, diffuse, specular, emission (clamped to 0..1,
//                    rounded to bytes)
//   Ns               shininess: 0..1000 becomes 0..1 (clamped)
//   d, or Tr         opacity d (Tr = 1 - d; d wins when both are given);
//                    an opacity below 1 also makes the material transparent,
//                    so it is drawn blended
//   map_Kd           the texture name, as written (options removed)
//
// Nothing else of MTL is read; shading is smooth and one-sided. Numbers must
// be whole, finite numbers; a bad one is refused with the file and line.
#pragma once

#include "kel/materials/material_file.h"

#include <string>
#include <string_view>

// Fills `material` from the material `name` of the MTL file at `path`, or,
// with an empty name, from its only material. False with a message when the
// file cannot be read, holds no material, has no material of that name, or
// holds several and none was named.
bool ImportMtl(const std::string& path, const std::string& name, MaterialFileData* material, std::string* error);
// The same for the file's text; `path` names it in messages.
bool ParseMtl(std::string_view text, const std::string& path, const std::string& name, MaterialFileData* material,
              std::string* error);
