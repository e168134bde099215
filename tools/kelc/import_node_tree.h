// The node tree of a model as the engine's object tree, for `kelc import`.
//
// Every node becomes one object with its local position, rotation and scale
// (decomposed from its matrix; a matrix that is not finite counts as the
// identity): a mesh object when it shows exactly one drawn mesh, else a
// group, with one mesh object child per mesh it shows. The chosen camera
// and the lights hang under their nodes' objects as children of their own,
// and a node's animation (import_animation.h) becomes its object's
// controllers. Names are the nodes' own, made valid and unique
// (import_names.h).
//
// A tree deeper than kMaxNodeDepth, or one that reaches a node twice, is
// refused: the model is outside input.
#pragma once

#include "import_cameras_lights.h"
#include "import_names.h"
#include "import_notes.h"
#include "import_scene.h"

#include <assimp/vector3.h>

#include <map>
#include <string>
#include <vector>

struct aiNode;
struct aiScene;

constexpr int kMaxNodeDepth = 1000;

struct NodeTreeInput {
    const aiScene* scene = nullptr;
    // Per assimp mesh: its mesh file's name, empty when it is not drawn,
    // and its box.
    std::vector<std::string> meshFiles;
    std::vector<aiVector3D> meshBoxMin, meshBoxMax;
    CameraConventions conventions;
    int camera = -1; // the camera to place, an index of scene->mCameras; -1: none
    std::map<std::string, std::vector<ImportedController>> controllers; // by node name
};

struct NodeTreeOutput {
    std::vector<ImportedObject> objects; // the root node's object
    bool placedCamera = false;
    std::string cameraObject; // its name
    bool anyLight = false;
    bool anyMesh = false;
    aiVector3D boxMin, boxMax;    // of the drawn meshes, in world space, at rest
    float ambient[3] = {0, 0, 0}; // of the model's ambient lights
};

// False with an error for a tree that is refused.
bool ConvertNodeTree(const NodeTreeInput& in, ImportNames* objectNames, ImportNotes* notes, NodeTreeOutput* out,
                     std::string* error);
