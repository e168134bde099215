// FlatMirrorMesh (kind 2): an IndexedMesh that is flat and can be turned into
// a mirror. Loading (Command kind 0) also finds its plane: the mirror normal
// (the normalised sum of the face normals; zero when there are none) and the
// four corners of the flat rectangle in triangle-strip order, C0 = box
// maximum, C3 = box minimum, C1 and C2 from the axis the box is flat in.
// A box flat in no axis leaves C1 and C2 as they were (zero for a new mesh).
//
// Command kind 3 (argument: a scene object) turns a mesh object into a
// mirror: it gets a private copy of the mesh's material and a mirror texture
// (kind 4), both named after it with "#flat_mirror" appended, and becomes the
// texture's owner. Other objects are left alone. The mirror render
// (scene/rendered_textures.cpp) then writes channel 0's texture coordinates,
// which the mesh draws when its file carries texture coordinates.
#pragma once

#include "geometry/indexed_mesh.h"

class SceneObject;

class FlatMirrorMesh : public IndexedMesh {
public:
    int16_t Kind() const override { return 2; }
    // Always immediate: the mirror render rewrites the texture coordinates
    // before the frame's passes, so a compiled list would show stale ones.
    void Draw() override;
    void Command(int16_t kind, const void* arg) override;
    // The indexed mesh's load, then the plane.
    void Fill(const char* fileName, const MeshFileData& file) override;

    // Kind 3's work; objects/flat_mirror_attach.cpp.
    void AttachMirror(SceneObject* object);

    Float3 mirrorNormal{0, 0, 0};
    Float3 corners[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};
