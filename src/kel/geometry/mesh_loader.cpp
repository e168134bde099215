// Loading an IndexedMesh from its mesh file; see indexed_mesh.h.
//
// The file is checked whole (CheckMeshFile) before any of it is copied, so an
// index from the file reaches a growable array only once it is known to lie
// inside its table. Fault reports build their text in a static buffer; the
// file's bytes are held by a HeldResource, so a shell whose FatalError throws
// (the play mode, the fuzz target) gets them back to the library.
#include "geometry/indexed_mesh.h"

#include "geometry/mesh_file.h"
#include "held_resource.h"
#include "geometry/mesh_loader.h"
#include "geometry/mesh_processing.h"
#include "geometry/weld.h"
#include "engine_shell.h"
#include "materials/material_table.h"
#include "rpk.h"

#include <algorithm>
#include <cstring>

void MeshFileFault(const char* fileName, const char* fault)
{
    static std::string message;
    message = "Bad mesh file \"";
    message += fileName;
    message += "\": ";
    message += fault;
    FatalError(message);
}

void MeshFileMissing(const char* fileName)
{
    static std::string message;
    message = "Mesh file \"";
    message += fileName;
    message += "\" not found";
    FatalError(message);
}

namespace {

void Weld(MeshGeometry& geometry, float tolerance)
{
    std::vector<uint32_t> map = WeldMap(geometry.vertices.Data(), geometry.vertices.Count(), tolerance);
    ApplyWeld(geometry, map);
}

// After the normals are final, every corner that will be drawn with a normal
// must name one inside the array. Indices inside the file's own tables (below
// its vertex or normal count) may lie past the normals the loader computed:
// vertex normals after a weld removed vertices, with corner normal indices
// equal to the vertex indices. Those normals are zero vectors; an index past
// the file's tables is a fault.
void CheckNormalIndices(MeshGeometry& geometry, const MeshFileLayout& file, const char* fileName)
{
    const uint32_t normals = geometry.normals.Count();
    if (normals == 0) {
        return;
    }
    const uint32_t limit = std::max({normals, file.Vertices(), file.Normals()});
    uint32_t needed = normals;
    for (uint32_t f = 0; f < geometry.faces.Count(); ++f) {
        for (const MeshCorner& corner : geometry.faces[f].corners) {
            const auto index = static_cast<uint32_t>(corner.normal);
            if (index >= limit) {
                char fault[mesh_file::kFaultSize];
                std::snprintf(fault, sizeof fault, "face %u names normal %u of %u", f, index, limit);
                MeshFileFault(fileName, fault);
            }
            needed = std::max(needed, index + 1);
        }
    }
    for (uint32_t k = normals; k < needed; ++k) {
        geometry.normals.At(k) = Float3{0, 0, 0};
    }
}

} // namespace

void IndexedMesh::Command(int16_t kind, const void* arg)
{
    if (kind == kMeshCommandLoad && arg != nullptr) {
        Load(static_cast<const char*>(arg));
    } else if (kind == kMeshCommandCompileList) {
        CompileList();
    } else if (kind == kMeshCommandReleaseList) {
        ReleaseList();
    }
}

void IndexedMesh::Load(const char* fileName)
{
    uint32_t size = 0;
    const auto* bytes = static_cast<const uint8_t*>(GetRes(fileName, &size));
    if (bytes == nullptr) {
        MeshFileMissing(fileName);
    }
    const HeldResource held(fileName);
    name = fileName[0] != '\0' ? fileName : "__empty__";

    MeshFileLayout file;
    char fault[mesh_file::kFaultSize];
    if (!CheckMeshFile(bytes, size, &file, fault, sizeof fault)) {
        MeshFileFault(fileName, fault);
    }

    MeshGeometry& g = geometry;
    g.vertices.SetCount(file.Vertices());
    for (uint32_t k = 0; k < file.Vertices(); ++k) {
        g.vertices[k] = ReadMeshFloat3(bytes, file.vertexOffset + 12ull * k);
    }
    g.normals.SetCount(file.Normals());
    for (uint32_t k = 0; k < file.Normals(); ++k) {
        g.normals[k] = ReadMeshFloat3(bytes, file.normalOffset + 12ull * k);
    }
    TexCoordChannel& channel0 = g.channels[0];
    channel0.dimension = file.texCoordOffset != 0 ? 2 : 0;
    channel0.coords2.SetCount(file.texCoordOffset != 0 ? 3 * file.Faces() : 0);
    g.faces.SetCount(file.Faces());
    g.faceNormals.SetCount(file.faceNormalOffset != 0 ? file.Faces() : 0);
    for (uint32_t f = 0; f < file.Faces(); ++f) {
        MeshTriangle& t = g.faces[f];
        for (uint32_t c = 0; c < 3; ++c) {
            t.corners[c].vertex = static_cast<int32_t>(ReadMeshU32(bytes, file.cornerVertexOffset + 12ull * f + 4 * c));
            if (file.cornerNormalOffset != 0) {
                t.corners[c].normal =
                    static_cast<int32_t>(ReadMeshU32(bytes, file.cornerNormalOffset + 12ull * f + 4 * c));
            }
        }
        if (file.faceNormalOffset != 0) {
            g.faceNormals[f] = ReadMeshFloat3(bytes, file.faceNormalOffset + 12ull * f);
        }
        if (file.texCoordOffset != 0) {
            for (uint32_t c = 0; c < 3; ++c) {
                const size_t at = file.texCoordOffset + 24ull * f + 8 * c;
                channel0.coords2[3 * f + c] = {ReadMeshFloat(bytes, at), ReadMeshFloat(bytes, at + 4)};
            }
        }
    }
    if (file.materialOffset != 0) {
        // The material already in the table under this name, else the one
        // read from its own file. Creating a bare record here would take over
        // the slot of a loaded material that no mesh uses yet, and leave the
        // mesh with black default colours.
        materialIndex = FindOrLoadMaterial(reinterpret_cast<const char*>(bytes + file.materialOffset));
        ++GetMaterial(materialIndex).userCount;
    }
    color[0] = file.color[0] / 255.0f;
    color[1] = file.color[1] / 255.0f;
    color[2] = file.color[2] / 255.0f;
    color[3] = 1.0f;

    if (file.weld) {
        Weld(g, file.weldTolerance);
    }
    if (file.computeFaceNormals) {
        ComputeFaceNormals(g);
    }
    if (file.computeVertexNormals) {
        ComputeVertexNormals(g);
    }
    if (file.cornerNormalOffset == 0) {
        for (uint32_t f = 0; f < g.faces.Count(); ++f) {
            for (MeshCorner& corner : g.faces[f].corners) {
                corner.normal = corner.vertex;
            }
        }
    }
    CheckNormalIndices(g, file, fileName);
    ComputeBounds(g, file.boxMin, file.boxMax, bounds);
}
