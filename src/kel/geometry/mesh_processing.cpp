// Weld, normals, bounds and mirror corners; see mesh_processing.h.
#include "geometry/mesh_processing.h"

#include "objects/scene_object.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

bool Near(const Float3& a, const Float3& b, float tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

std::vector<uint32_t> Identity(uint32_t count)
{
    std::vector<uint32_t> map(count);
    for (uint32_t i = 0; i < count; ++i) {
        map[i] = i;
    }
    return map;
}

// Cells stay well inside int64 so that a neighbour (+-1) cannot overflow.
// Clamping only puts far-apart points into one cell; they are still compared
// exactly, and points that far out are near only when equal.
int64_t CellOf(float coordinate, double tolerance)
{
    constexpr double kLimit = 4.0e18;
    double cell = std::floor(static_cast<double>(coordinate) / tolerance);
    if (!(cell < kLimit)) {
        return static_cast<int64_t>(kLimit);
    }
    if (!(cell > -kLimit)) {
        return -static_cast<int64_t>(kLimit);
    }
    return static_cast<int64_t>(cell);
}

struct Cell {
    int64_t x, y, z;
    uint32_t head, tail; // survivors in this cell, lowest index first
};

// Open-addressed table of the cells that hold a survivor.
class CellHash {
public:
    explicit CellHash(uint32_t maxCells)
    {
        size_t slots = 16;
        while (slots < 2 * static_cast<size_t>(maxCells)) {
            slots *= 2;
        }
        slots_.assign(slots, kNone);
        mask_ = slots - 1;
        cells_.reserve(maxCells);
    }

    // The cell's index in Cells(), or kNone.
    uint32_t Find(int64_t x, int64_t y, int64_t z) const
    {
        for (size_t slot = Hash(x, y, z) & mask_;; slot = (slot + 1) & mask_) {
            uint32_t index = slots_[slot];
            if (index == kNone) {
                return kNone;
            }
            const Cell& cell = cells_[index];
            if (cell.x == x && cell.y == y && cell.z == z) {
                return index;
            }
        }
    }

    // The cell's index, made (empty) if it is not there.
    uint32_t Get(int64_t x, int64_t y, int64_t z)
    {
        size_t slot = Hash(x, y, z) & mask_;
        for (;; slot = (slot + 1) & mask_) {
            uint32_t index = slots_[slot];
            if (index == kNone) {
                break;
            }
            const Cell& cell = cells_[index];
            if (cell.x == x && cell.y == y && cell.z == z) {
                return index;
            }
        }
        slots_[slot] = static_cast<uint32_t>(cells_.size());
        cells_.push_back({x, y, z, kNone, kNone});
        return slots_[slot];
    }

    Cell& At(uint32_t index) { return cells_[index]; }

private:
    static size_t Hash(int64_t x, int64_t y, int64_t z)
    {
        uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h >> 31);
        h ^= h >> 32;
        return static_cast<size_t>(h);
    }

    std::vector<uint32_t> slots_;
    std::vector<Cell> cells_;
    size_t mask_ = 0;
};

bool Finite(const Float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

std::vector<uint32_t> WeldMapPairwise(const Float3* vertices, uint32_t count, float tolerance)
{
    std::vector<uint32_t> map = Identity(count);
    std::vector<bool> merged(count, false);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        if (merged[i]) {
            continue;
        }
        for (uint32_t j = i + 1; j < count; ++j) {
            if (!merged[j] && Near(vertices[i], vertices[j], tolerance)) {
                map[j] = i;
                merged[j] = true;
            }
        }
    }
    return map;
}

std::vector<uint32_t> WeldMap(const Float3* vertices, uint32_t count, float tolerance)
{
    std::vector<uint32_t> map = Identity(count);
    if (!(tolerance > 0) || count < 2) {
        return map;
    }
    // Cells are twice the tolerance wide, so the points near a vertex (less
    // than half a cell away in each axis) lie in its own cell and the
    // neighbour on the side of the cell's half it is in: 8 cells, and 3 along
    // an axis where it sits within rounding reach of the middle. Survivors
    // in a cell are listed in index order: the first near one is the lowest
    // there.
    const double cellSize = 2.0 * static_cast<double>(tolerance);
    CellHash hash(count);
    std::vector<uint32_t> next(count, kNone);
    for (uint32_t j = 0; j < count; ++j) {
        const Float3& v = vertices[j];
        if (!Finite(v)) {
            continue; // never near anything, never absorbs anything
        }
        int64_t cell[3], from[3], to[3];
        const float coordinate[3] = {v.x, v.y, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            cell[axis] = CellOf(coordinate[axis], cellSize);
            const double within = static_cast<double>(coordinate[axis]) / cellSize - static_cast<double>(cell[axis]);
            constexpr double kMargin = 1e-6;
            from[axis] = cell[axis] - (within < 0.5 + kMargin ? 1 : 0);
            to[axis] = cell[axis] + (within > 0.5 - kMargin ? 1 : 0);
        }
        uint32_t best = kNone;
        for (int64_t x = from[0]; x <= to[0]; ++x) {
            for (int64_t y = from[1]; y <= to[1]; ++y) {
                for (int64_t z = from[2]; z <= to[2]; ++z) {
                    uint32_t found = hash.Find(x, y, z);
                    if (found == kNone) {
                        continue;
                    }
                    for (uint32_t s = hash.At(found).head; s != kNone && s < best; s = next[s]) {
                        if (Near(vertices[s], v, tolerance)) {
                            best = s;
                            break;
                        }
                    }
                }
            }
        }
        const int64_t cx = cell[0], cy = cell[1], cz = cell[2];
        if (best != kNone) {
            map[j] = best;
            continue;
        }
        Cell& own = hash.At(hash.Get(cx, cy, cz));
        if (own.head == kNone) {
            own.head = j;
        } else {
            next[own.tail] = j;
        }
        own.tail = j;
    }
    return map;
}

uint32_t ApplyWeld(MeshGeometry& geometry, const std::vector<uint32_t>& map)
{
    const uint32_t count = geometry.vertices.Count();
    std::vector<uint32_t> newIndex(count, 0);
    uint32_t kept = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (map[k] == k) {
            geometry.vertices[kept] = geometry.vertices[k];
            newIndex[k] = kept++;
        }
    }
    for (uint32_t f = 0; f < geometry.faces.Count(); ++f) {
        for (MeshCorner& corner : geometry.faces[f].corners) {
            uint32_t old = static_cast<uint32_t>(corner.vertex);
            if (old < count) {
                corner.vertex = static_cast<int32_t>(newIndex[map[old]]);
            }
        }
    }
    geometry.vertices.SetCount(kept);
    return count - kept;
}

void ComputeFaceNormals(MeshGeometry& geometry)
{
    const uint32_t faces = geometry.faces.Count();
    geometry.faceNormals.SetCount(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        const MeshTriangle& t = geometry.faces[f];
        Float3 a = geometry.vertices.At(static_cast<uint32_t>(t.corners[0].vertex));
        Float3 b = geometry.vertices.At(static_cast<uint32_t>(t.corners[1].vertex));
        Float3 c = geometry.vertices.At(static_cast<uint32_t>(t.corners[2].vertex));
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
        geometry.normals[k] = Float3{0, 0, 0};
    }
    for (uint32_t f = 0; f < geometry.faces.Count(); ++f) {
        if (f >= geometry.faceNormals.Count()) {
            break; // faces without a face normal add nothing
        }
        const Float3 n = geometry.faceNormals[f];
        for (const MeshCorner& corner : geometry.faces[f].corners) {
            Float3& sum = geometry.normals.At(static_cast<uint32_t>(corner.vertex));
            sum = Float3{sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
    }
}

void ComputeBounds(const MeshGeometry& geometry, Bounds& bounds)
{
    const uint32_t count = geometry.vertices.Count();
    if (count == 0) {
        bounds.boxMin = bounds.boxMax = bounds.center = Float3{0, 0, 0};
        bounds.radius = bounds.radiusSquared = 0;
        return;
    }
    Float3 lo = geometry.vertices[0], hi = geometry.vertices[0];
    for (uint32_t k = 1; k < count; ++k) {
        const Float3& v = geometry.vertices[k];
        lo = Float3{std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        hi = Float3{std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
    }
    bounds.boxMin = lo;
    bounds.boxMax = hi;
    bounds.center = Float3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    float farthest = 0;
    for (uint32_t k = 0; k < count; ++k) {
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
        corners[1] = Float3{x0, y1, z0};
        corners[2] = Float3{x1, y0, z0};
    } else {
        return false;
    }
    return true;
}
