// MeshGeometry: the indexed triangles of an IndexedMesh, with their normals,
// face normals and texture coordinates, and the mesh's drawing state.
//
// Corners are numbered 3 x face + corner (0, 1, 2) wherever per-corner data is
// stored. Each corner names a vertex and a normal by index into `vertices`
// and `normals`. Every array grows by index (GrowArray), in steps of 4096
// elements for vertices, normals and texture coordinates and of 512 for faces
// and face normals; the loader checks every index it takes from a file before
// it reaches an array.
//
// Four texture-coordinate channels exist; a channel's dimension (0 = none,
// 1..4) selects which of its four per-corner arrays is used. Only channel 0 is
// filled in this engine (by the mesh file, with dimension 2).
//
// Edit access (BeginEdit) lets other parts of the engine read the triangles
// of a mesh, e.g. to emit particles from its surface; the arrays are null
// until it is open, and nothing closes it.
//
// The drawing state (flat, display-list flags and name) is kept here for the
// mesh drawing code; this module never touches GL.
//
// Threads: filled by the thread that runs the scripts, read by the one that
// draws once the mesh is complete; nothing is locked.
#pragma once

#include "kel/geometry/grow_array.h"
#include "kel/math/float3.h"

#include <array>
#include <cstdint>

struct MeshCorner {
    int32_t vertex = 0;
    int32_t normal = 0;
};

struct MeshTriangle {
    MeshCorner corners[3];
};

using VertexArray = GrowArray<Float3, 4096>;
using NormalArray = GrowArray<Float3, 4096>;
using FaceArray = GrowArray<MeshTriangle, 512>;
using FaceNormalArray = GrowArray<Float3, 512>;

struct TexCoordChannel {
    int32_t dimension = 0; // 0: none; 1..4: components per corner
    GrowArray<std::array<float, 1>, 4096> coords1;
    GrowArray<std::array<float, 2>, 4096> coords2;
    GrowArray<std::array<float, 3>, 4096> coords3;
    GrowArray<std::array<float, 4>, 4096> coords4;
};

class MeshGeometry {
public:
    static constexpr int kChannels = 4;

    VertexArray vertices;
    NormalArray normals;
    FaceArray faces;
    FaceNormalArray faceNormals;
    TexCoordChannel channels[kChannels];

    // Drawing state, used by the mesh drawing code.
    bool flat = false;
    bool hasList = false;
    bool listValid = false;
    bool useDisplayLists = true;
    uint32_t listName = 0;

    // Opens edit access: true if it was closed, false if already open.
    bool BeginEdit();
    // The arrays, or null while edit access is closed.
    VertexArray* Vertices() { return editOpen_ ? &vertices : nullptr; }
    FaceArray* Faces() { return editOpen_ ? &faces : nullptr; }
    FaceNormalArray* FaceNormals() { return editOpen_ ? &faceNormals : nullptr; }

private:
    bool editOpen_ = false;
};
