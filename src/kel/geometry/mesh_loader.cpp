// Loading an IndexedMesh from its mesh file; see indexed_mesh.h.
//
// The file is decoded whole by ReadMeshFile, which checks before it reads, so
// an index from the file reaches a growable array only once it is known to
// lie inside its table. Fault reports build their text in a static buffer and
// the decoded file lives in a record of the thread, so the loading frames own
// nothing that needs destroying when a shell's FatalError leaves by longjmp
// (the fuzz target).
#include "kel/geometry/indexed_mesh.h"

#include "kel/geometry/mesh_file.h"
#include "kel/geometry/mesh_loader.h"
#include "kel/geometry/mesh_processing.h"
#include "kel/geometry/weld.h"
#include "kel/materials/material_table.h"
#include "kel/resource_faults.h"

#include <algorithm>
#include <cstdio>

const MeshFileData& FetchMeshFile(const char* fileName)
{
    thread_local MeshFileData file;
    ReadResourceFile(ResourceKind::Mesh, fileName, &file, ReadMeshFile);
    if (file.type != mesh_file::kTypeIndexed && file.type != mesh_file::kTypeFlatMirror) {
        char fault[mesh_file::kFaultSize];
        std::snprintf(fault, sizeof fault, "type %u is neither indexed (1) nor flat mirror (2)", file.type);
        ReportBadResource(ResourceKind::Mesh, fileName, fault);
    }
    return file;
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
void CheckNormalIndices(MeshGeometry& geometry, const MeshFileData& file, const char* fileName)
{
    const uint32_t normals = geometry.normals.Count();
    if (normals == 0) {
        return;
    }
    const auto limit = static_cast<uint32_t>(std::max<size_t>({normals, file.vertices.size(), file.normals.size()}));
    uint32_t needed = normals;
    for (uint32_t f = 0; f < geometry.faces.Count(); ++f) {
        for (const MeshCorner& corner : geometry.faces[f].corners) {
            const auto index = static_cast<uint32_t>(corner.normal);
            if (index >= limit) {
                char fault[mesh_file::kFaultSize];
                std::snprintf(fault, sizeof fault, "face %u names normal %u of %u", f, index, limit);
                ReportBadResource(ResourceKind::Mesh, fileName, fault);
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
    Fill(fileName, FetchMeshFile(fileName));
}

void IndexedMesh::Fill(const char* fileName, const MeshFileData& file)
{
    name = fileName[0] != '\0' ? fileName : "__empty__";
    MeshGeometry& g = geometry;
    const auto vertexCount = static_cast<uint32_t>(file.vertices.size());
    const auto normalCount = static_cast<uint32_t>(file.normals.size());
    const uint32_t faceCount = file.FaceCount();
    g.vertices.SetCount(vertexCount);
    std::copy(file.vertices.begin(), file.vertices.end(), g.vertices.Data());
    g.normals.SetCount(normalCount);
    std::copy(file.normals.begin(), file.normals.end(), g.normals.Data());
    TexCoordChannel& channel0 = g.channels[0];
    const bool hasTexCoords = !file.texCoords.empty();
    channel0.dimension = hasTexCoords ? 2 : 0;
    channel0.coords2.SetCount(hasTexCoords ? 3 * faceCount : 0);
    for (size_t k = 0; hasTexCoords && k < file.texCoords.size(); ++k) {
        channel0.coords2[static_cast<uint32_t>(k)] = {file.texCoords[k].u, file.texCoords[k].v};
    }
    g.faces.SetCount(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f) {
        MeshTriangle& t = g.faces[f];
        for (uint32_t c = 0; c < 3; ++c) {
            const MeshFileData::Corner& corner = file.corners[3 * f + c];
            t.corners[c].vertex = static_cast<int32_t>(corner.vertex);
            if (file.hasCornerNormals) {
                t.corners[c].normal = static_cast<int32_t>(corner.normal);
            }
        }
    }
    g.faceNormals.SetCount(static_cast<uint32_t>(file.faceNormals.size()));
    std::copy(file.faceNormals.begin(), file.faceNormals.end(), g.faceNormals.Data());
    if (file.hasMaterial) {
        // The material already in the table under this name, else the one
        // read from its own file. Creating a bare record here would take over
        // the slot of a loaded material that no mesh uses yet, and leave the
        // mesh with black default colours.
        materialIndex = FindOrLoadMaterial(file.materialName.c_str());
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
    if (!file.hasCornerNormals) {
        for (uint32_t f = 0; f < g.faces.Count(); ++f) {
            for (MeshCorner& corner : g.faces[f].corners) {
                corner.normal = corner.vertex;
            }
        }
    }
    CheckNormalIndices(g, file, fileName);
    ComputeBounds(g, file.boxMin, file.boxMax, bounds);
}
