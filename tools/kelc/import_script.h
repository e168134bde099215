// The scene script of an import, in the text form that tsbc compiles
// (tools/tsbc/README.md): the scene's header, then every object in tree
// order with Descend/Ascend around its children, its transform where it is
// not the identity, what its kind needs (mesh name, camera angles and
// target, light kind, colour, attenuation and cone, register-light) and
// its controllers with their key rows. Resources are named ".\NAME", the
// folder's own files.
//
// Floats are written with nine significant digits, which read back to the
// same single-precision bits.
#pragma once

#include "import_scene.h"

#include <string>

// `source` names the model in the script's opening comment.
std::string WriteSceneScript(const ImportedScene& scene, const std::string& source);
