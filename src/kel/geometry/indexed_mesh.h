// IndexedMesh (kind 1): a mesh with indexed triangles, filled from its mesh
// file by Command kind 0 (argument: the file's resource name).
//
// Loading, in order: the vertices, normals, faces (corner vertex and normal
// indices), face normals and corner texture coordinates the file has; the
// material it names (one user of it is taken); the colour; then, as the file's
// flags ask, the weld, face normals and vertex normals; last the bounds, from
// the vertices. Loading again starts the arrays again from index 0. A file
// without corner normal indices gets each corner's normal index equal to its
// vertex index after the weld, so vertex normals serve it.
//
// A missing or broken mesh file ends the program through FatalError with a
// message naming the file and the fault. Every fault is found before the
// file's data reaches an array, except a normal index that the vertex normals
// or the weld leave outside the normals, which is found once they are done.
//
// Command kinds 1 and 2 compile and release the display list; they and Draw
// live in mesh_drawing.cpp. Destroying the mesh releases its list.
#pragma once

#include "kel/geometry/mesh.h"
#include "kel/geometry/mesh_geometry.h"

#include <array>
#include <vector>

class IndexedMesh : public Mesh {
public:
    ~IndexedMesh() override;
    int16_t Kind() const override { return 1; }
    // Replays the display list, compiling it first when it is not valid.
    void Draw() override;
    void Command(int16_t kind, const void* arg) override;
    // Loading from a file already decoded; see above.
    void Fill(const char* fileName, const MeshFileData& file) override;

    MeshGeometry geometry;

protected:
    // Fetches the named mesh file and fills this mesh from it; see above.
    void Load(const char* fileName);
    // flat <- the material's shading is 1 (flat).
    void TakeShadingFromMaterial();
    // The geometry in immediate mode; the one place that sends it.
    // `cornerCoords`, when given, stands in for channel 0's coordinates of
    // dimension 2 (a mirror's, one pair per corner).
    void SendImmediate(const std::vector<std::array<float, 2>>* cornerCoords = nullptr) const;
    void CompileList();
    void ReleaseList();
};
