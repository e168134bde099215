// What `kelc import` makes of a model before anything is written: the
// engine's files as bytes, and the object tree the scene script builds.
//
// The readers of the model (import_geometry.h, import_materials.h,
// import_cameras_lights.h, import_node_tree.h, import_animation.h) fill it;
// the script writer (import_script.h) and the output (import_output.h) only
// read it. Names here are final: unique, printable, without regard to
// letter case (import_names.h).
#pragma once

#include "kel/math/quat4.h"

#include <cstdint>
#include <string>
#include <vector>

// One output file, named plainly (no folder): "Cube.mesh".
struct ImportedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// One controller and its key rows, in the columns of tsbc's Keys blocks:
// the tick first, then the type's values.
struct ImportedController {
    std::string slot; // position, rotation, scale
    std::string type; // a tsbc controller type name: linear-vector, tcb-rotation, ...
    std::vector<std::vector<double>> rows;
};

struct ImportedObject {
    enum class Kind { kGroup, kMesh, kCamera, kLight };
    Kind kind = Kind::kGroup;
    std::string name;
    Float3 position{0, 0, 0};
    Quat4 rotation{1, 0, 0, 0};
    Float3 scale{1, 1, 1};

    std::string meshName;    // kMesh: the mesh file
    bool background = false; // kMesh: drawn first, unlit, around the camera

    // kCamera
    float fovY = 0.7853981f;
    float nearPlane = 0.5f;
    float farPlane = 1000.0f;
    std::string targetName; // an object of the scene to aim at; empty: none

    // kLight
    int32_t lightKind = 0; // 0 directional, 1 point, 2 spot
    uint8_t color[3] = {255, 255, 255};
    float constantAttenuation = 1, linearAttenuation = 0, quadraticAttenuation = 0;
    float spotCutoff = 180; // degrees, half the cone
    float spotExponent = 0;

    std::vector<ImportedController> controllers;
    std::vector<ImportedObject> children;
};

struct ImportedScene {
    std::string name;
    int32_t length = 0; // ticks
    uint8_t ambient[3] = {51, 51, 51};
    std::vector<ImportedObject> objects; // top level, in script order
    std::vector<ImportedFile> files;     // meshes, materials, textures
};
