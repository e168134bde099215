// Cameras and lights for `kelc import`, and the ones a model without any
// gets.
//
// A file's camera looks along its local -Z with +Y up, assimp's aiCamera
// along mLookAt with mUp, and its lights shine along mDirection; the
// engine's camera looks along its local -Y with -Z up and its lights shine
// along -Y. EngineFrame is the one place that turns one into the other: the
// file's frame followed by a quarter turn about X.
//
// A camera's field of view comes over as assimp's horizontal angle and
// aspect; the engine takes the whole vertical angle. What assimp's readers
// put there differs by format, and so does whether a camera's or light's
// own place is relative to its node (CameraConventions). A light's colour above 1
// (glTF multiplies it by its intensity) is brought to 1 and the attenuation
// divided by the same factor, which GL lights identically.
#pragma once

#include "import_notes.h"
#include "import_scene.h"

#include <assimp/quaternion.h>
#include <assimp/vector3.h>

struct aiCamera;
struct aiLight;

// The orientation whose engine view axis (-Y) points along `look` and whose
// engine up (-Z) leans toward `up` (any other direction when `up` is
// parallel to `look` or zero).
aiQuaternion EngineFrame(aiVector3D look, aiVector3D up);

// How assimp's reader of a format fills aiCamera and aiLight, found with
// the tests of kelc import:
//   glTF  mHorizontalFOV is the file's vertical angle times the aspect; the
//         camera's and light's mPosition repeat their node's place, and
//         the frame is the format's own (-Z ahead, +Y up)
//   3DS   mPosition repeats the node's place (in world space), and the
//         camera's target is lost (mLookAt is +Z whatever the file says):
//         the camera aims at the model's root instead
//   other mHorizontalFOV is the whole horizontal angle (Collada: derived
//         from the file's vertical one); mPosition, mLookAt and mUp are
//         relative to the node, as assimp documents them
// An aspect of 0 (3DS) is taken as the demo's 4:3.
struct CameraConventions {
    bool fovIsVerticalTimesAspect = false;
    bool positionRepeatsNode = false;
    bool frameIsFormats = false;
    bool aimAtRoot = false;
};
CameraConventions ConventionsFor(const std::string& modelPath);

// The camera as a child of its node's object, named `name`.
ImportedObject ConvertCamera(const aiCamera& camera, const CameraConventions& conventions, const std::string& name,
                             ImportNotes* notes);
// The light as a child of its node's object; false for an ambient light,
// whose colour is added to `ambient` instead (0..1 per channel).
bool ConvertLight(const aiLight& light, const CameraConventions& conventions, const std::string& name, float ambient[3],
                  ImportNotes* notes, ImportedObject* out);

// A camera in front of the box (+Z side), slightly above it, that frames it whole.
ImportedObject FramingCamera(const aiVector3D& boxMin, const aiVector3D& boxMax, const std::string& name);
// A white directional light from above, in front and to the left.
ImportedObject DefaultLight(const std::string& name);
