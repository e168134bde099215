// The mesh table and its operations; see mesh_table.h.
#include "kel/geometry/mesh_table.h"

#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/geometry/indexed_mesh.h"
#include "kel/geometry/mesh_file.h"
#include "kel/geometry/mesh_loader.h"
#include "kel/named_table.h"


namespace {

// The stand-in for indices outside the table: nothing changes it.
class NullMesh final : public Mesh {
public:
    // SetMeshValue lands here while currentMesh is -1; storing the value would show it through
    // every other index outside the table.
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
        // FindOrLoadMesh does not get this far with another type, as FetchMeshFile rejects it; a
        // direct CreateMesh call can.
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
    // Built on the first call, so it is ready whichever caller comes first.
    static MeshTable table;
    return table;
}

int32_t CreateMesh(int32_t type, const char* name)
{
    const char* wanted = NameOrEmpty(name);
    // A mesh of the same name is replaced: its type may differ.
    currentMesh = CreateNamed(
        GetMeshTable(), wanted, SameName::Replace,
        [&] {
            std::unique_ptr<Mesh> mesh = MakeMesh(type);
            // Named before it is handed over, because lookups compare this name.
            mesh->name = wanted;
            return mesh;
        },
        "mesh", "meshes");
    return currentMesh;
}

int32_t FindMesh(const char* name)
{
    return FindNamed(GetMeshTable(), NameOrEmpty(name));
}

int32_t FindOrLoadMesh(const char* name)
{
    const char* wanted = NameOrEmpty(name);
    int32_t found = FindMesh(wanted);
    if (found >= 0) {
        return found;
    }
    // Fetched and decoded once: the type picks the class, which takes the rest.
    const MeshFileData& file = FetchMeshFile(wanted);
    // Creating only after the fetch means a bad file takes over no slot. `file` is the thread's
    // shared record, so no other FetchMeshFile may run on this thread before Fill has read it.
    const int32_t index = CreateMesh(file.type, wanted);
    GetMesh(index).Fill(wanted, file);
    return index;
}

void SelectMesh(const char* name)
{
    // A mesh found by name leaves currentMesh alone, so it is set here; after a load CreateMesh
    // has already set it.
    currentMesh = FindOrLoadMesh(name);
}

Mesh& GetMesh(int32_t index)
{
    Mesh* mesh = GetMeshTable().At(index);
    // A reference kept past a slot's takeover still reaches the old, retired mesh, until
    // ResetMeshes frees it.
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
    // An old index would otherwise select whichever mesh next fills that slot.
    currentMesh = -1;
}
