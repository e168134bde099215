// Material files for `kelc import`, one per assimp material that a drawn
// mesh uses.
//
//   file                                   material file
//   diffuse (glTF: base colour) colour     diffuse; ambient too unless the file gives one
//   specular colour x strength, shininess  specular, shininess (the exponent / 128, at most 1)
//   emissive colour                        emission
//   opacity (glTF: base colour alpha)      opacity; below 1 also transparent
//   two-sided (glTF doubleSided)           two-sided
//   flat shading                           flat
//   diffuse / base colour texture          texture (import_textures.h)
//
// What the fixed-function engine cannot show is mapped to the nearest look
// and named once among the notes: glTF's metal and roughness become a
// specular colour (dielectric grey, the base colour for metal) dimmed and
// narrowed by the roughness; normal, bump, occlusion and other maps are
// left out.
#pragma once

#include "import_names.h"
#include "import_notes.h"
#include "import_scene.h"
#include "import_textures.h"
#include "kel/materials/material_file.h"

#include <string>

struct aiMaterial;

MaterialFileData ConvertMaterial(const aiMaterial& material, TextureImporter* textures, ImportNotes* notes);
