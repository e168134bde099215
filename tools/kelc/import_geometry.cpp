// Meshes for the import; see import_geometry.h.
#include "import_geometry.h"

#include "mesh_dump.h"

#include <assimp/mesh.h>

#include <cmath>

namespace {

// Copies one mesh into the engine's tables in two passes. The first takes positions and normals
// vertex by vertex and marks the vertices whose position is not finite; the second walks the faces
// and adds corners and texture coordinates for the triangles that use none of those. Marked
// vertices keep their place, so the face indices need no renumbering.
bool Finite(const aiVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

bool ConvertMesh(const aiMesh& mesh, const std::string& materialName, MeshFileData* out, ImportNotes* notes,
                 std::string* error)
{
    *out = MeshFileData{};
    const std::string name = mesh.mName.length > 0 ? std::string(mesh.mName.C_Str()) : std::string("(unnamed)");
    const uint32_t vertexCount = mesh.mNumVertices;
    // Returns without touching error, which tells the caller that there is nothing to draw rather
    // than that the data is faulty.
    if (mesh.mVertices == nullptr || vertexCount == 0) return false;

    std::vector<bool> broken(vertexCount, false);
    bool anyBroken = false;
    out->vertices.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const aiVector3D& p = mesh.mVertices[i];
        broken[i] = !Finite(p);
        anyBroken = anyBroken || broken[i];
        out->vertices[i] = broken[i] ? Float3{0, 0, 0} : Float3{p.x, p.y, p.z};
    }
    if (mesh.mNormals != nullptr) {
        out->normals.resize(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const aiVector3D& n = mesh.mNormals[i];
            out->normals[i] = Finite(n) ? Float3{n.x, n.y, n.z} : Float3{0, 0, 1};
        }
        out->hasCornerNormals = true;
    }
    const aiVector3D* uv = mesh.mTextureCoords[0];

    size_t skippedPrimitives = 0, skippedBroken = 0;
    out->corners.reserve(static_cast<size_t>(mesh.mNumFaces) * 3);
    if (uv != nullptr) out->texCoords.reserve(static_cast<size_t>(mesh.mNumFaces) * 3);
    for (uint32_t f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) {
            ++skippedPrimitives;
            continue;
        }
        bool usable = true;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = face.mIndices[c];
            // Must come before broken[v] is read, which has only vertexCount entries. On this
            // return the tables in out are partly filled.
            if (v >= vertexCount) {
                *error = "mesh \"" + name + "\": face " + std::to_string(f) + " names vertex " + std::to_string(v) +
                         " of " + std::to_string(vertexCount);
                return false;
            }
            usable = usable && !broken[v];
        }
        // The whole face is judged before its first corner is added, so corners and texCoords stay
        // in step, three entries per triangle.
        if (!usable) {
            ++skippedBroken;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = face.mIndices[c];
            // Position and normal share the index because normals are stored one per vertex, in
            // the same order.
            out->corners.push_back({v, v});
            if (uv != nullptr) {
                const float s = std::isfinite(uv[v].x) ? uv[v].x : 0.0f;
                // A v of 0.25 becomes t = 0.75; a coordinate that is not finite becomes 0 and the
                // triangle stays.
                const float t = std::isfinite(uv[v].y) ? 1.0f - uv[v].y : 0.0f;
                out->texCoords.push_back({s, t});
            }
        }
    }
    if (skippedPrimitives > 0) notes->Add("points and lines are left out (the engine draws triangles)");
    if (anyBroken) {
        notes->Add("mesh \"" + name + "\": " + std::to_string(skippedBroken) +
                   " triangles with a position that is not a finite number are left out");
    }
    if (mesh.mNumAnimMeshes > 0) notes->Add("morph targets are not the engine's: meshes import in their rest pose");
    if (mesh.mNumBones > 0) notes->Add("skinning is not the engine's: meshes import in their rest pose");
    // Reached after the notes, so a mesh dropped here still reports why its faces went.
    if (out->corners.empty()) return false;

    out->type = mesh_file::kTypeIndexed;
    out->hasMaterial = !materialName.empty();
    out->materialName = materialName;
    BoxOfVertices(out);
    return true;
}
