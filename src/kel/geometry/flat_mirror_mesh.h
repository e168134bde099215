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
// (scene/rendered_textures.cpp) works out, for each such object, where the
// corners of the mesh sample its picture and keeps that in the object's own
// mirror texture; DrawFor sends those coordinates in place of channel 0's,
// when the mesh's file carries texture coordinates.
#pragma once

#include "kel/geometry/indexed_mesh.h"

class SceneObject;

class FlatMirrorMesh : public IndexedMesh {
public:
    int16_t Kind() const override { return 2; }
    // Always immediate: the mirror render moves the texture coordinates
    // before the frame's passes, so a compiled list would show stale ones.
    // Draw sends the file's coordinates.
    void Draw() override;
    void Command(int16_t kind, const void* arg) override;
    // The indexed mesh's load, then the plane.
    void Fill(const char* fileName, const MeshFileData& file) override;

    // Kind 3's work; objects/flat_mirror_attach.cpp.
    void AttachMirror(SceneObject* object);
    // Draw for the mesh object `object`, with the coordinates of its own
    // mirror (when it is one and has been rendered); objects/flat_mirror_attach.cpp.
    void DrawFor(const SceneObject& object);
    // Draw, with `cornerCoords` (null: the file's) for channel 0.
    void DrawWithCoords(const std::vector<std::array<float, 2>>* cornerCoords);

    Float3 mirrorNormal{0, 0, 0};
    Float3 corners[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};
