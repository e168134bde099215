// MeshGeometry's edit access; the data is plain (mesh_geometry.h).
#include "kel/geometry/mesh_geometry.h"

bool MeshGeometry::BeginEdit()
{
    if (editOpen_) {
        return false;
    }
    editOpen_ = true;
    return true;
}
