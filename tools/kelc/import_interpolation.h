// How a model's animation keys are meant to be interpolated, which assimp
// does not hand over with the keys (import_animation.h):
//
//   glTF (.gltf, .glb)  each sampler's "interpolation", read from the file's
//                       JSON: LINEAR, STEP, CUBICSPLINE (smooth)
//   3DS (.3ds)          smooth: the format's tracks are TCB splines
//   anything else       linear (assimp samples other formats' curves into
//                       keys, or gives them as linear)
//
// A glTF file's cubic-spline tracks are also sampled from the file itself
// (import_cubic_spline.h). A glTF file whose JSON cannot be read here
// (assimp read it) counts as linear throughout.
#pragma once

#include "import_animation.h"

#include <string>

struct aiScene;

KeySource KeySourceFor(const std::string& modelPath, const aiScene& scene);
