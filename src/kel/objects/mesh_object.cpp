// The mesh object's mesh use and drawing; see mesh_object.h.
#include "kel/objects/mesh_object.h"

#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/geometry/mesh.h"
#include "kel/geometry/mesh_table.h"

MeshObject::MeshObject()
    : SceneObject(nullptr)
{
    colored = 1;
    lit = 1;
}

MeshObject::~MeshObject()
{
    ReleaseMesh();
}

uint16_t MeshObject::GetType() const
{
    return kObjectTypeMesh;
}

void MeshObject::ReleaseMesh()
{
    Mesh& used = GetMesh(mesh);
    // The count stops at zero instead of going below it.
    if (used.userCount > 0) {
        --used.userCount;
    }
}

void MeshObject::SetString(int32_t code, const char* text)
{
    if (code != kMeshObjectMeshName) {
        SceneObject::SetString(code, text);
        return;
    }
    meshName = text != nullptr ? text : "";
    // The old mesh is given up before the lookup, which may take its slot over.
    ReleaseMesh();
    mesh = FindOrLoadMesh(meshName.c_str());
    UseMesh();
}

void MeshObject::TakeMesh(int32_t index, const std::string& shownName)
{
    meshName = shownName;
    ReleaseMesh();
    mesh = index;
    UseMesh();
}

void MeshObject::UseMesh()
{
    Mesh& taken = GetMesh(mesh);
    ++taken.userCount;
    SetMaterial(taken.materialIndex);
    bounds = taken.bounds;
    color = Color4{taken.color[0], taken.color[1], taken.color[2], taken.color[3]};
    taken.Command(kMeshCommandAttachMirror, static_cast<SceneObject*>(this));
}

void MeshObject::Draw()
{
    if (visible == 0 || mesh == -1) {
        return;
    }
    Mesh& shown = GetMesh(mesh);
    if (shown.Kind() == kMeshTypeFlatMirror) {
        // Each object that shares a flat mirror mesh has its own mirror.
        static_cast<FlatMirrorMesh&>(shown).DrawFor(*this);
        return;
    }
    shown.Draw();
}
