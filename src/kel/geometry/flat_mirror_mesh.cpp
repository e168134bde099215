// The flat mirror's load and plane; see flat_mirror_mesh.h.
#include "kel/geometry/flat_mirror_mesh.h"

#include "kel/geometry/mesh_processing.h"

void FlatMirrorMesh::Command(int16_t kind, const void* arg)
{
    if (kind == kMeshCommandAttachMirror) {
        // The mesh object hands itself over; attaching changes it.
        AttachMirror(static_cast<SceneObject*>(const_cast<void*>(arg)));
        return;
    }
    IndexedMesh::Command(kind, arg);
}

void FlatMirrorMesh::Fill(const char* fileName, const MeshFileData& file)
{
    IndexedMesh::Fill(fileName, file);
    mirrorNormal = MirrorNormal(geometry);
    MirrorCorners(bounds.boxMin, bounds.boxMax, corners);
}
