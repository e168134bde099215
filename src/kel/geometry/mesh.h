// Mesh: a named, shared piece of geometry in the mesh table, and the base of
// the mesh classes, told apart by Kind():
//
//   0  Mesh            colour, bounds, user count, material, name; no geometry
//   1  IndexedMesh     adds a MeshGeometry read from a mesh file
//   2  FlatMirrorMesh  an IndexedMesh that also knows its mirror plane
//
// Meshes are driven by integer codes, as scene objects are: SetIntParam kind 0
// sets the colour from a packed value (red in bits 0-7, green 8-15, blue
// 16-23, alpha 24-31, each / 255); kind 4 moves the mesh's material user from
// its old material to the one given; GetIntParam kind 4 reads the material.
// Every other kind is ignored and reads as 0. Command kind 0 of a geometry
// mesh loads it from the mesh file named by its argument (mesh_loader.cpp).
//
// Ownership: the mesh table owns every mesh; others refer to it by index.
// `userCount` counts the scene objects that use it, which keep it up to date,
// and the particle emitters that make particles of it (lists/user_count.h).
//
// Threads: created and filled by the thread that runs the scripts; read by the
// drawing thread once the table publishes it. Nothing is locked.
#pragma once

#include "kel/kel_vocabulary.h"
#include "kel/lists/user_count.h"
#include "kel/math/bounds.h"

#include <cstdint>
#include <string>

struct MeshFileData;

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    virtual int16_t Kind() const { return 0; }
    // Sends the geometry (mesh_drawing.cpp); nothing for a plain mesh.
    virtual void Draw();
    virtual void SetStringParam(int32_t kind, const char* text);
    virtual void SetFloatParam(int32_t kind, float value);
    virtual void SetIntParam(int32_t kind, uint32_t value);
    virtual float GetFloatParam(int32_t kind) const;
    virtual int32_t GetIntParam(int32_t kind) const;
    virtual void Command(int16_t kind, const void* arg);
    virtual void DrawNormals();
    // Takes the contents of the decoded mesh file `fileName` (mesh_loader.cpp);
    // nothing for a plain mesh.
    virtual void Fill(const char* fileName, const MeshFileData& file);

    // White until a file gives the colour.
    float color[4] = {1, 1, 1, 1};
    Bounds bounds;
    UserCount userCount;
    int32_t materialIndex = -1;
    std::string name;
};
