// MeshObject (type 3): a scene object that shows a mesh of the mesh table.
//
// SetString code 4000 names the mesh: the object gives up its use of the
// mesh it had, finds the named one (loading its mesh file when the table
// does not hold it yet) and counts as one of its users; it takes the mesh's
// material, bounds and colour, and the mesh is told which object took it
// (a flat mirror turns that object into a mirror). Draw replays the mesh
// while the object is visible. The destructor gives the mesh use back.
//
// The object holds its material through SetMaterial, so the material user
// that the base destructor gives back is one that was taken: a mesh object
// never lowers the count that the mesh itself holds.
//
// An object that was never given a mesh draws nothing; its colour stays
// white (it still applies its lights, matrix and colour when rendered).
//
// Threads: built by the thread that runs the scripts, drawn by the frame loop.
#pragma once

#include "kel/kel_vocabulary.h"
#include "kel/objects/scene_object.h"

#include <cstdint>
#include <string>

class MeshObject : public SceneObject {
public:
    MeshObject();
    ~MeshObject() override;

    uint16_t GetType() const override;
    void SetString(int32_t code, const char* text) override;
    void Draw() override;
    // What SetString 4000 does once the mesh is found: the mesh at `index`
    // (named `shownName`) taken in place of the one the object had. Touches no
    // table but the counts, so the drawing thread may call it (particles).
    void TakeMesh(int32_t index, const std::string& shownName);

    // Index into the mesh table; -1: none.
    int32_t mesh = -1;
    std::string meshName;

private:
    void ReleaseMesh();
    // One user of `mesh` taken, with its material, bounds and colour; a flat
    // mirror is told which object took it.
    void UseMesh();
};
