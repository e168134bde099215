// The mesh table and its operations; see mesh_table.h.
#include "held_resource.h"
#include "geometry/mesh_table.h"

#include "geometry/flat_mirror_mesh.h"
#include "geometry/indexed_mesh.h"
#include "geometry/mesh_file.h"
#include "geometry/mesh_loader.h"
#include "held_resource.h"
#include "engine_shell.h"
#include "rpk.h"

#include <cstring>

namespace {

// The stand-in for indices outside the table: nothing changes it.
class NullMesh final : public Mesh {
public:
    void SetIntParam(int32_t, uint32_t) override {}
};

NullMesh theNullMesh;

std::unique_ptr<Mesh> MakeMesh(int32_t type)
{
    switch (type) {
    case kMeshTypeIndexed:
        return std::make_unique<IndexedMesh>();
    case kMeshTypeFlatMirror:
        return std::make_unique<FlatMirrorMesh>();
    default:
        return std::make_unique<Mesh>();
    }
}

const char* NameOrEmpty(const char* name)
{
    return name != nullptr ? name : "__empty__";
}

} // namespace

int32_t currentMesh = -1;
Mesh& nullMesh = theNullMesh;

MeshTable& GetMeshTable()
{
    static MeshTable table;
    return table;
}

int32_t CreateMesh(int32_t type, const char* name)
{
    MeshTable& table = GetMeshTable();
    const char* wanted = NameOrEmpty(name);
    std::unique_ptr<Mesh> mesh = MakeMesh(type);
    mesh->name = wanted;

    int32_t slot = FindMesh(wanted);
    for (int32_t i = 0; slot < 0 && i < table.Count(); ++i) {
        if (table.At(i)->userCount == 0) {
            slot = i;
        }
    }
    if (slot >= 0) {
        table.Replace(slot, std::move(mesh));
    } else {
        slot = table.Append(std::move(mesh));
        if (slot < 0) {
            FatalError("Too many meshes: the mesh table holds " + std::to_string(MeshTable::kCapacity));
        }
    }
    currentMesh = slot;
    return slot;
}

int32_t FindMesh(const char* name)
{
    const char* wanted = NameOrEmpty(name);
    MeshTable& table = GetMeshTable();
    for (int32_t i = 0; i < table.Count(); ++i) {
        if (table.At(i)->name == wanted) {
            return i;
        }
    }
    return -1;
}

int32_t FindOrLoadMesh(const char* name)
{
    const char* wanted = NameOrEmpty(name);
    int32_t found = FindMesh(wanted);
    if (found >= 0) {
        return found;
    }
    uint32_t size = 0;
    const auto* bytes = static_cast<const uint8_t*>(GetRes(wanted, &size));
    if (bytes == nullptr) {
        MeshFileMissing(wanted);
    }
    const HeldResource held(wanted);
    if (size < mesh_file::kHeaderSize) {
        char fault[mesh_file::kFaultSize];
        std::snprintf(fault, sizeof fault, "%u bytes, shorter than the %u-byte header", size, mesh_file::kHeaderSize);
        MeshFileFault(wanted, fault);
    }
    const int32_t index = CreateMesh(bytes[mesh_file::kTypeOffset], wanted);
    GetMesh(index).Command(kMeshCommandLoad, wanted);
    return index;
}

void SelectMesh(const char* name)
{
    currentMesh = FindOrLoadMesh(name);
}

Mesh& GetMesh(int32_t index)
{
    Mesh* mesh = GetMeshTable().At(index);
    return mesh != nullptr ? *mesh : nullMesh;
}

int32_t MeshCount()
{
    return GetMeshTable().Count();
}

void SetMeshData(int32_t kind, const char* text)
{
    GetMesh(currentMesh).SetStringParam(kind, text);
}

void SetMeshValue(int32_t kind, uint32_t value)
{
    GetMesh(currentMesh).SetIntParam(kind, value);
}

void SendMeshMessage(int16_t kind, const void* arg)
{
    GetMesh(currentMesh).Command(kind, arg);
}

void ResetMeshes()
{
    GetMeshTable().Reset();
    currentMesh = -1;
}
