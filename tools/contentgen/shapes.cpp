/*
 * Builds terrain, knot, lathe and room meshes in two steps: lay out points and texture coordinates
 * in rows, then join neighbours through a local `at` that turns grid steps into indices. Where a
 * surface closes on itself, `at` wraps the vertex index but not the texture index, so the seam
 * shares its vertices while the texture runs on to its end. The terrain gets its winding from its
 * loop order; the other shapes pass an outward direction to helpers that turn a face when needed.
 */
#include "shapes.h"

#include "noise.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A quad whose face normal points along `outward`: the winding is turned
// when the corners as given would face the other way.
void AddQuadFacing(ObjMesh* mesh, ObjMesh::Corner a, ObjMesh::Corner b, ObjMesh::Corner c, ObjMesh::Corner d,
                   Vec3 outward)
{
    const Vec3 pa = mesh->vertices[a.vertex], pb = mesh->vertices[b.vertex], pc = mesh->vertices[c.vertex];
    // The cross product of two successive edges is the face normal; a negative dot product means
    // it points away from `outward`. Swapping b and d walks the same outline backwards, a d c b,
    // and each corner keeps its own texture index. Only a, b and c are tested, so they must not
    // lie on one line.
    if (Dot(Cross(pb - pa, pc - pb), outward) < 0) {
        std::swap(b, d);
    }
    mesh->AddTriangle(a, b, c);
    mesh->AddTriangle(a, c, d);
}

void AddTriangleFacing(ObjMesh* mesh, ObjMesh::Corner a, ObjMesh::Corner b, ObjMesh::Corner c, Vec3 outward)
{
    const Vec3 pa = mesh->vertices[a.vertex], pb = mesh->vertices[b.vertex], pc = mesh->vertices[c.vertex];
    if (Dot(Cross(pb - pa, pc - pb), outward) < 0) {
        std::swap(b, c);
    }
    mesh->AddTriangle(a, b, c);
}

// A flat grid from `origin` along `along` and `across` (whole edges),
// facing `outward`.
void AddGrid(ObjMesh* mesh, Vec3 origin, Vec3 along, Vec3 across, int cells, Vec3 outward)
{
    // Both counts are taken before anything is added, so a grid can join a mesh that already holds
    // others, as MakeRoom does five times. Adjoining grids do not share the vertices along their
    // common edge.
    const uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
    const uint32_t firstTex = static_cast<uint32_t>(mesh->texCoords.size() / 2);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const double u = double(i) / cells, v = double(j) / cells;
            mesh->AddVertex(origin + along * u + across * v);
            mesh->AddTexCoord(u, v);
        }
    }
    const auto at = [&](int i, int j) {
        const uint32_t k = static_cast<uint32_t>(j * (cells + 1) + i);
        return ObjMesh::Corner{first + k, firstTex + k};
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            AddQuadFacing(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), outward);
        }
    }
}

} // namespace

ObjMesh MakeTerrain(double size, int cells, double height, uint32_t seed)
{
    ObjMesh mesh;
    const double half = size / 2;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const double u = double(i) / cells, v = double(j) / cells;
            const double x = -half + size * u, z = -half + size * v;
            // Hills rise away from the valley floor along x = 0.
            const double side = std::min(1.0, std::abs(x) / (half * 0.6));
            // A smooth step from 0.15 on the valley line to 1 at 60% of the way to the edge. With
            // size 10, x = 1.5 gives side 0.5 and rise 0.575, and from |x| = 3 on the hills have
            // their full height.
            const double rise = 0.15 + 0.85 * side * side * (3 - 2 * side);
            // Sampled by the fraction u, v and not by x, z, so changing the size stretches the
            // same hills and more cells only trace them more finely.
            const double n = FractalNoise(seed, u * 6, v * 6, 5);
            mesh.AddVertex({x, height * n * rise, z});
            mesh.AddTexCoord(u * 8, v * 8);
        }
    }
    // A row holds cells + 1 points: with 2 cells, (1, 2) is index 7. Vertices and texture
    // coordinates were added in pairs, so one index serves both.
    const auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Seen from above: (i, j) -> (i, j+1) -> (i+1, j+1) turns counter-clockwise.
            mesh.AddQuad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    return mesh;
}

ObjMesh MakeTorusKnot(int p, int q, double radius, double tube, int segments, int sides)
{
    // The distance from the y axis swings between 0.55 and 1.45 times `radius`. The curve meets
    // itself at t = 2 pi because p and q are whole numbers.
    const auto curve = [&](double t) {
        const double r = radius * (1 + 0.45 * std::cos(q * t));
        return Vec3{r * std::cos(p * t), radius * 0.45 * std::sin(q * t), r * std::sin(p * t)};
    };
    ObjMesh mesh;
    std::vector<Vec3> centres;
    const double dt = 2 * kPi / segments;
    for (int i = 0; i < segments; ++i) {
        const double t = i * dt;
        // The curve is periodic, so t - dt at the first ring and t + dt at the last are ordinary
        // points and need no special case.
        const Vec3 c = curve(t), before = curve(t - dt), after = curve(t + dt);
        const Vec3 tangent = Normalized(after - before);
        // The curvature direction never vanishes on a torus knot.
        const Vec3 normal = Normalized(before + after - c * 2);
        const Vec3 binormal = Cross(tangent, normal);
        centres.push_back(c);
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * kPi * k / sides;
            // Side 0 lies along the normal, and the ring turns from there towards the binormal.
            mesh.AddVertex(c + (normal * std::cos(a) + binormal * std::sin(a)) * tube);
        }
    }
    // One more row and column than there are vertices: the last quads need u = 8 and v = 1, where
    // wrapping to 0 would squeeze the whole texture backwards into them.
    for (int i = 0; i <= segments; ++i) {
        for (int k = 0; k <= sides; ++k) {
            mesh.AddTexCoord(double(i) / segments * 8, double(k) / sides);
        }
    }
    const auto at = [&](int i, int k) {
        // With 3 segments and 4 sides, at(3, 4) is vertex 0 again but texture coordinate 19, the
        // last of 20.
        return ObjMesh::Corner{static_cast<uint32_t>((i % segments) * sides + k % sides),
                               static_cast<uint32_t>(i * (sides + 1) + k)};
    };
    for (int i = 0; i < segments; ++i) {
        for (int k = 0; k < sides; ++k) {
            const Vec3 outward = mesh.vertices[at(i, k).vertex] - centres[i];
            AddQuadFacing(&mesh, at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1), outward);
        }
    }
    return mesh;
}

ObjMesh MakeLathe(const std::vector<std::pair<double, double>>& profile, int segments)
{
    ObjMesh mesh;
    // Where each profile point's ring starts among the vertices; a point on
    // the axis is one vertex.
    std::vector<uint32_t> ringStart;
    // Length along the profile up to each point, used for v so that the texture is not stretched
    // on long steps. It starts with the first point's 0; (0,0) then (3,4) gives 0, 5.
    std::vector<double> along{0};
    for (size_t i = 0; i < profile.size(); ++i) {
        ringStart.push_back(static_cast<uint32_t>(mesh.vertices.size()));
        const auto [r, y] = profile[i];
        // The same exact test against 0 is repeated in `at` and in the face loop; the three must
        // agree, or indices would run past a ring that has one vertex.
        const int count = r == 0 ? 1 : segments;
        for (int k = 0; k < count; ++k) {
            const double a = 2 * kPi * k / segments;
            mesh.AddVertex({r * std::cos(a), y, r * std::sin(a)});
        }
        if (i > 0) {
            along.push_back(along.back() + std::hypot(r - profile[i - 1].first, y - profile[i - 1].second));
        }
    }
    // Falls back to 1 when all points coincide, so that the division below is not by zero.
    const double total = along.back() > 0 ? along.back() : 1;
    for (size_t i = 0; i < profile.size(); ++i) {
        // A point on the axis gets a full row too, which keeps i * (segments + 1) + k valid for
        // each profile point.
        for (int k = 0; k <= segments; ++k) {
            mesh.AddTexCoord(double(k) / segments, along[i] / total);
        }
    }
    const auto at = [&](size_t i, int k) {
        const uint32_t vertex = profile[i].first == 0 ? ringStart[i]
                                                      : ringStart[i] + static_cast<uint32_t>(k % segments);
        return ObjMesh::Corner{vertex, static_cast<uint32_t>(i * (segments + 1) + k)};
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const double dr = profile[i + 1].first - profile[i].first, dy = profile[i + 1].second - profile[i].second;
        for (int k = 0; k < segments; ++k) {
            // The half step aims at the middle of the segment: with 4 segments, k = 0 looks along
            // 45 degrees.
            const double a = 2 * kPi * (k + 0.5) / segments;
            // The profile's normal (dy, -dr) in the (radius, y) plane, turned with the segment.
            const Vec3 outward{dy * std::cos(a), -dr, dy * std::sin(a)};
            if (profile[i].first == 0 && profile[i + 1].first == 0) {
                continue; // along the axis: no surface
            }
            // On the axis, steps k and k + 1 are the same vertex, so a quad would include a
            // triangle without area; a single triangle closes the tip. The direction of the
            // profile decides the side: a step from (0,0) to (1,0) has dr = 1 and faces down.
            if (profile[i].first == 0) {
                AddTriangleFacing(&mesh, at(i, k), at(i + 1, k), at(i + 1, k + 1), outward);
            } else if (profile[i + 1].first == 0) {
                AddTriangleFacing(&mesh, at(i, k), at(i + 1, k), at(i, k + 1), outward);
            } else {
                AddQuadFacing(&mesh, at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1), outward);
            }
        }
    }
    return mesh;
}

ObjMesh MakeRoom(double width, double depth, double height, int cells)
{
    ObjMesh mesh;
    const double x0 = -width / 2, z0 = -depth / 2;
    // The last argument points into the room. For the floor, x cross z gives -y, so AddGrid's
    // quads are turned to face up, while the ceiling keeps the order as given.
    AddGrid(&mesh, {x0, 0, z0}, {width, 0, 0}, {0, 0, depth}, cells, {0, 1, 0});           // floor
    AddGrid(&mesh, {x0, height, z0}, {width, 0, 0}, {0, 0, depth}, cells, {0, -1, 0});     // ceiling
    AddGrid(&mesh, {x0, 0, z0}, {width, 0, 0}, {0, height, 0}, cells, {0, 0, 1});          // back wall
    AddGrid(&mesh, {x0, 0, z0}, {0, 0, depth}, {0, height, 0}, cells, {1, 0, 0});          // left wall
    AddGrid(&mesh, {x0 + width, 0, z0}, {0, 0, depth}, {0, height, 0}, cells, {-1, 0, 0}); // right wall
    return mesh;
}
