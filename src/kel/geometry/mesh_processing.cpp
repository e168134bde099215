// Normals, bounds and mirror corners; see mesh_processing.h.
#include "kel/geometry/mesh_processing.h"

#include "kel/math/bounds.h"

#include <cmath>

// Derives normals and bounds from loaded triangles and lays out a flat mirror's rectangle. Face
// normals come first: ComputeVertexNormals and MirrorNormal both sum whatever faceNormals holds,
// whether read from the file or computed here. IndexedMesh::Fill runs the normal and bounds steps
// after the weld, so they see the final vertex indices. ComputeBounds and MirrorCorners take the
// box as given and do not measure it from the vertices.
void ComputeFaceNormals(MeshGeometry& geometry)
{
    const uint32_t faces = geometry.faces.Count();
    geometry.faceNormals.SetCount(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        const MeshTriangle& t = geometry.faces[f];
        Float3 a = geometry.vertices.At(static_cast<uint32_t>(t.corners[0].vertex));
        Float3 b = geometry.vertices.At(static_cast<uint32_t>(t.corners[1].vertex));
        Float3 c = geometry.vertices.At(static_cast<uint32_t>(t.corners[2].vertex));
        // Corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and (-1,1,0) and the normal
        // (0,0,1); swapping two corners flips it.
        Float3 n = Cross(Subtract(b, a), Subtract(c, b));
        float length = Length(n);
        geometry.faceNormals[f] = length > 0 ? Scale(n, 1.0f / length) : Float3{0, 0, 0};
    }
}

void ComputeVertexNormals(MeshGeometry& geometry)
{
    const uint32_t vertices = geometry.vertices.Count();
    geometry.normals.SetCount(vertices);
    for (uint32_t k = 0; k < vertices; ++k) {
        // The loop below adds to these slots, so normals read from the file must not remain in
        // them.
        geometry.normals[k] = Float3{0, 0, 0};
    }
    for (uint32_t f = 0; f < geometry.faces.Count(); ++f) {
        if (f >= geometry.faceNormals.Count()) {
            break; // faces without a face normal add nothing
        }
        const Float3 n = geometry.faceNormals[f];
        for (const MeshCorner& corner : geometry.faces[f].corners) {
            // Normals are indexed by vertex here; a vertex shared by two faces with normal (0,0,1)
            // ends as (0,0,2).
            Float3& sum = geometry.normals.At(static_cast<uint32_t>(corner.vertex));
            sum = Float3{sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
    }
}

void ComputeBounds(const MeshGeometry& geometry, Float3 boxMin, Float3 boxMax, Bounds& bounds)
{
    const uint32_t count = geometry.vertices.Count();
    bounds.boxMin = boxMin;
    bounds.boxMax = boxMax;
    bounds.center = Float3{(boxMin.x + boxMax.x) / 2, (boxMin.y + boxMax.y) / 2, (boxMin.z + boxMax.z) / 2};
    float farthest = 0;
    for (uint32_t k = 0; k < count; ++k) {
        // Comparing squares leaves a single root for the end; fmax passes over a NaN distance.
        farthest = std::fmax(farthest, SquaredDistance(bounds.center, geometry.vertices[k]));
    }
    bounds.radiusSquared = farthest;
    bounds.radius = std::sqrt(farthest);
}

Float3 MirrorNormal(const MeshGeometry& geometry)
{
    Float3 sum{0, 0, 0};
    for (uint32_t f = 0; f < geometry.faceNormals.Count(); ++f) {
        const Float3& n = geometry.faceNormals[f];
        sum = Float3{sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
    // Opposite faces cancel: (0,0,1) and (0,0,-1) sum to zero, which must not be divided by.
    float length = Length(sum);
    return length > 0 ? Scale(sum, 1.0f / length) : Float3{0, 0, 0};
}

bool MirrorCorners(Float3 boxMin, Float3 boxMax, Float3 corners[4])
{
    constexpr float kFlat = 0.001f;
    const float x0 = boxMin.x, y0 = boxMin.y, z0 = boxMin.z;
    const float x1 = boxMax.x, y1 = boxMax.y, z1 = boxMax.z;
    corners[0] = boxMax;
    corners[3] = boxMin;
    if (std::fabs(x0 - x1) < kFlat) {
        corners[1] = Float3{x0, y1, z0};
        corners[2] = Float3{x0, y0, z1};
    } else if (std::fabs(y0 - y1) < kFlat) {
        corners[1] = Float3{x0, y0, z1};
        corners[2] = Float3{x1, y0, z0};
    } else if (std::fabs(z0 - z1) < kFlat) {
        // Box (0,0,5) to (2,3,5) gives the strip (2,3,5), (0,3,5), (2,0,5), (0,0,5), whose two
        // triangles share the C1-C2 diagonal.
        corners[1] = Float3{x0, y1, z0};
        corners[2] = Float3{x1, y0, z0};
    } else {
        return false;
    }
    return true;
}
