// The flat mirror's load and plane; see flat_mirror_mesh.h.
#include "geometry/flat_mirror_mesh.h"

#include "geometry/mesh_processing.h"

void FlatMirrorMesh::Command(int16_t kind, const void* arg)
{
    if (kind != kMeshCommandLoad) {
        IndexedMesh::Command(kind, arg);
        return;
    }
    if (arg == nullptr) {
        return;
    }
    Load(static_cast<const char*>(arg));
    mirrorNormal = MirrorNormal(geometry);
    MirrorCorners(bounds.boxMin, bounds.boxMax, corners);
}
