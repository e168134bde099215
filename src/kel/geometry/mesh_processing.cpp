// Weld, normals, bounds and mirror corners; see mesh_processing.h.
#include "geometry/mesh_processing.h"

#include "objects/scene_object.h"

#include <algorithm>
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
// exactly, and points that far out are near only when equal. `quotient` is
// the coordinate divided by the cell size.
int64_t CellOf(double quotient)
{
    constexpr double kLimit = 4.0e18;
    double cell = std::floor(quotient);
    if (!(cell < kLimit)) {
        return static_cast<int64_t>(kLimit);
    }
    if (!(cell > -kLimit)) {
        return -static_cast<int64_t>(kLimit);
    }
    return static_cast<int64_t>(cell);
}

int64_t CellOf(float coordinate, double cellSize)
{
    return CellOf(static_cast<double>(coordinate) / cellSize);
}

bool Finite(const Float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A vertex's cell and the neighbours it must look in. Cells are twice the
// tolerance wide, so the points near a vertex (less than half a cell away in
// each axis) lie in its own cell and the neighbour on the side of the cell's
// half it is in, and in both neighbours along an axis where it sits within
// rounding reach of the middle. Bit 2a of `reach` asks for the lower
// neighbour along axis a, bit 2a + 1 for the upper one.
struct Located {
    int64_t cell[3];
    uint32_t reach;
};

Located Locate(const Float3& v, double cellSize)
{
    Located at{};
    const float coordinate[3] = {v.x, v.y, v.z};
    for (int axis = 0; axis < 3; ++axis) {
        const double quotient = static_cast<double>(coordinate[axis]) / cellSize;
        at.cell[axis] = CellOf(quotient);
        const double within = quotient - static_cast<double>(at.cell[axis]);
        constexpr double kMargin = 1e-6;
        if (within < 0.5 + kMargin) {
            at.reach |= 1u << (2 * axis);
        }
        if (within > 0.5 - kMargin) {
            at.reach |= 2u << (2 * axis);
        }
    }
    return at;
}

// For each reach, the cells of the box as a bit set over the 27 cells
// around a vertex's own, cell (dx, dy, dz) in 0..2 being bit 9 dx + 3 dy + dz.
struct BoxTable {
    uint32_t cells[64];

    BoxTable()
    {
        for (uint32_t r = 0; r < 64; ++r) {
            cells[r] = 0;
            for (uint32_t cell = 0; cell < 27; ++cell) {
                const uint32_t offset[3] = {cell / 9, cell / 3 % 3, cell % 3};
                bool inBox = true;
                for (uint32_t axis = 0; axis < 3 && inBox; ++axis) {
                    inBox = offset[axis] == 1 || ((r >> (2 * axis + offset[axis] / 2)) & 1) != 0;
                }
                cells[r] |= inBox ? 1u << cell : 0;
            }
        }
    }
};

const BoxTable boxes;
constexpr uint32_t kOwnCell = 13;

// The finite vertices grouped by cell, cells in (x, y, z) order.
struct CellRun {
    int64_t x, y, z;
    uint32_t first; // position in `order` of the run's first vertex
};

struct Grouped {
    std::vector<uint32_t> order; // finite vertex indices, cell by cell
    std::vector<uint8_t> reach;  // per vertex
    std::vector<CellRun> runs;   // ends with a run that only marks the end
};

bool Before(const CellRun& a, int64_t x, int64_t y, int64_t z)
{
    return a.x != x ? a.x < x : a.y != y ? a.y < y : a.z < z;
}

bool Is(const CellRun& a, int64_t x, int64_t y, int64_t z)
{
    return a.x == x && a.y == y && a.z == z;
}

int BitWidth(uint64_t value)
{
    int bits = 0;
    for (; value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

// Stable LSD radix sort of `keys` (only the low `bits` matter) carrying
// `values` along, in as few passes of at most 11 bits as will do; a digit
// that is the same for every key costs no pass.
void RadixSort(std::vector<uint64_t>& keys, std::vector<uint32_t>& values, int bits)
{
    constexpr int kMaxDigit = 11;
    const int passes = (bits + kMaxDigit - 1) / kMaxDigit;
    if (passes == 0) {
        return;
    }
    const int digit = (bits + passes - 1) / passes;
    const size_t buckets = size_t{1} << digit;
    const uint64_t mask = buckets - 1;
    const size_t n = keys.size();
    std::vector<uint64_t> keysOut(n);
    std::vector<uint32_t> valuesOut(n);
    std::vector<size_t> start(buckets);
    for (int shift = 0; shift < bits; shift += digit) {
        std::fill(start.begin(), start.end(), 0);
        for (uint64_t key : keys) {
            ++start[(key >> shift) & mask];
        }
        if (start[(keys[0] >> shift) & mask] == n) {
            continue;
        }
        size_t sum = 0;
        for (size_t& bucket : start) {
            const size_t here = bucket;
            bucket = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const size_t to = start[(keys[i] >> shift) & mask]++;
            keysOut[to] = keys[i];
            valuesOut[to] = values[i];
        }
        keys.swap(keysOut);
        values.swap(valuesOut);
    }
}

// Groups the finite vertices by cell. When the span of cells fits a 64-bit
// key (each axis's offset from its lowest cell) it is radix sorted; a wider
// span (tiny tolerance, far-flung points) is sorted by comparison.
Grouped GroupByCell(const Float3* vertices, uint32_t count, double cellSize, const float lo[3], const float hi[3],
    const std::vector<uint8_t>& finite)
{
    int64_t low[3];
    int width[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = CellOf(lo[axis], cellSize);
        width[axis] = BitWidth(static_cast<uint64_t>(CellOf(hi[axis], cellSize) - low[axis]));
    }
    const int bits = width[0] + width[1] + width[2];
    Grouped g;
    g.reach.resize(count);
    const auto makeRun = [&g](int64_t x, int64_t y, int64_t z, size_t position) {
        g.runs.push_back({x, y, z, static_cast<uint32_t>(position)});
    };
    if (bits <= 64) {
        std::vector<uint64_t> keys;
        keys.reserve(count);
        g.order.reserve(count);
        for (uint32_t j = 0; j < count; ++j) {
            if (!finite[j]) {
                continue;
            }
            const Located at = Locate(vertices[j], cellSize);
            uint64_t key = 0;
            for (int axis = 0; axis < 3; ++axis) {
                key = width[axis] == 0 ? key : (key << width[axis]) | static_cast<uint64_t>(at.cell[axis] - low[axis]);
            }
            keys.push_back(key);
            g.reach[j] = static_cast<uint8_t>(at.reach);
            g.order.push_back(j);
        }
        RadixSort(keys, g.order, bits);
        const uint64_t zMask = (uint64_t{1} << width[2]) - 1, yMask = (uint64_t{1} << width[1]) - 1;
        for (size_t p = 0; p < keys.size(); ++p) {
            if (p == 0 || keys[p] != keys[p - 1]) {
                const uint64_t cell = keys[p];
                makeRun(low[0] + static_cast<int64_t>(width[0] == 0 ? 0 : cell >> (width[1] + width[2])),
                    low[1] + static_cast<int64_t>((cell >> width[2]) & yMask), low[2] + static_cast<int64_t>(cell & zMask),
                    p);
            }
        }
    } else {
        struct Entry {
            int64_t cell[3];
            uint32_t index;
        };
        std::vector<Entry> entries;
        entries.reserve(count);
        for (uint32_t j = 0; j < count; ++j) {
            if (finite[j]) {
                const Located at = Locate(vertices[j], cellSize);
                entries.push_back({{at.cell[0], at.cell[1], at.cell[2]}, j});
                g.reach[j] = static_cast<uint8_t>(at.reach);
            }
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::lexicographical_compare(a.cell, a.cell + 3, b.cell, b.cell + 3);
        });
        g.order.resize(entries.size());
        for (size_t p = 0; p < entries.size(); ++p) {
            const Entry& e = entries[p];
            g.order[p] = e.index;
            if (p == 0 || !Is(g.runs.back(), e.cell[0], e.cell[1], e.cell[2])) {
                makeRun(e.cell[0], e.cell[1], e.cell[2], p);
            }
        }
    }
    makeRun(0, 0, 0, g.order.size());
    return g;
}

// A survivor as the index-order pass keeps it: its position and index.
// Index kNone ends a cell's list.
struct Survivor {
    float x, y, z;
    uint32_t index;
};

bool NearSurvivor(const Survivor& s, const Float3& v, float tolerance)
{
    return std::fabs(s.x - v.x) < tolerance && std::fabs(s.y - v.y) < tolerance && std::fabs(s.z - v.z) < tolerance;
}

// A cell's non-empty neighbour: where its survivors start, and which of the
// 27 cells around it is (kOwnCell for the cell itself, kEndOfCells after
// the last).
template <typename Slot>
struct Neighbour {
    Slot slot;
    uint32_t cell;
};

constexpr uint32_t kEndOfCells = 27;

// Slot is the type of a position in the survivor table (one slot per finite
// vertex, one end mark per cell and one shared empty list) and in the list
// of neighbours.
template <typename Slot>
void WeldGrouped(const Float3* vertices, uint32_t count, float tolerance, const Grouped& g, std::vector<uint32_t>& map)
{
    constexpr Slot kNoList = std::numeric_limits<Slot>::max();
    // One sweep over the cells in order lists each cell's non-empty
    // neighbours (its own first) among those its vertices' boxes hold. The
    // cells of the row (x + dx, y + dy) next to z are found by a cursor per
    // row that only moves forward. Each vertex learns where its cell's list
    // starts.
    const size_t cells = g.runs.size() - 1;
    std::vector<Neighbour<Slot>> neighbours;
    neighbours.reserve(3 * cells);
    std::vector<Slot> listOf(count, kNoList);
    size_t cursor[9] = {};
    for (size_t c = 0; c < cells; ++c) {
        const CellRun& run = g.runs[c];
        const uint32_t end = g.runs[c + 1].first;
        uint32_t reach = 0;
        for (uint32_t p = run.first; p < end; ++p) {
            reach |= g.reach[g.order[p]];
            listOf[g.order[p]] = static_cast<Slot>(neighbours.size());
        }
        const uint32_t box = boxes.cells[reach];
        neighbours.push_back({static_cast<Slot>(1 + run.first + c), kOwnCell});
        for (uint32_t row = 0; row < 9; ++row) {
            if ((box >> (3 * row) & 7) == 0) {
                continue;
            }
            const int64_t x = run.x + row / 3 - 1, y = run.y + row % 3 - 1;
            size_t& k = cursor[row];
            while (k < cells && Before(g.runs[k], x, y, run.z - 1)) {
                ++k;
            }
            for (size_t at = k; at < cells && at < k + 3; ++at) {
                const CellRun& other = g.runs[at];
                if (other.x != x || other.y != y || other.z > run.z + 1) {
                    break;
                }
                const auto cell = static_cast<uint32_t>(3 * row + 1 + (other.z - run.z));
                if (cell != kOwnCell && (box >> cell & 1) != 0) {
                    neighbours.push_back({static_cast<Slot>(1 + other.first + at), cell});
                }
            }
        }
        neighbours.push_back({0, kEndOfCells});
    }

    // Vertices in index order, each against the survivors of the cells in
    // its box (listed lowest index first, so the first near one is the
    // lowest in that cell). A vertex's neighbour list is fetched a few
    // vertices ahead, the survivors it points at a few vertices after.
    std::vector<Survivor> survivors(1 + g.order.size() + cells, Survivor{0, 0, 0, kNone});
    constexpr uint32_t kAhead = 8;
    for (uint32_t j = 0; j < count; ++j) {
        if (j + 2 * kAhead < count && listOf[j + 2 * kAhead] != kNoList) {
            __builtin_prefetch(&neighbours[listOf[j + 2 * kAhead]]);
        }
        if (j + kAhead < count && listOf[j + kAhead] != kNoList) {
            for (Slot e = listOf[j + kAhead]; neighbours[e].cell != kEndOfCells; ++e) {
                __builtin_prefetch(&survivors[neighbours[e].slot]);
            }
        }
        const Slot list = listOf[j];
        if (list == kNoList) {
            continue;
        }
        const Float3& v = vertices[j];
        const uint32_t box = boxes.cells[g.reach[j]];
        uint32_t best = kNone;
        Slot own = neighbours[list].slot;
        for (; survivors[own].index < best; ++own) {
            if (NearSurvivor(survivors[own], v, tolerance)) {
                best = survivors[own].index;
            }
        }
        for (Slot e = list + 1; neighbours[e].cell != kEndOfCells; ++e) {
            if ((box >> neighbours[e].cell & 1) == 0) {
                continue;
            }
            for (Slot s = neighbours[e].slot; survivors[s].index < best; ++s) {
                if (NearSurvivor(survivors[s], v, tolerance)) {
                    best = survivors[s].index;
                }
            }
        }
        if (best != kNone) {
            map[j] = best;
        } else {
            survivors[own] = Survivor{v.x, v.y, v.z, j};
        }
    }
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
    // Non-finite vertices are never near anything and never absorb anything.
    std::vector<uint8_t> finite(count);
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (uint32_t j = 0; j < count; ++j) {
        const Float3& v = vertices[j];
        finite[j] = Finite(v);
        if (!finite[j]) {
            continue;
        }
        const float c[3] = {v.x, v.y, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = any && lo[axis] < c[axis] ? lo[axis] : c[axis];
            hi[axis] = any && hi[axis] > c[axis] ? hi[axis] : c[axis];
        }
        any = true;
    }
    if (!any) {
        return map;
    }
    const double cellSize = 2.0 * static_cast<double>(tolerance);
    const Grouped grouped = GroupByCell(vertices, count, cellSize, lo, hi, finite);
    // Survivor slots (one per finite vertex, one end mark per cell, the
    // empty list) and neighbour list entries (at most 28 per cell) must fit
    // below the largest Slot, which marks a vertex without a list.
    const uint64_t cells = grouped.runs.size() - 1;
    if (1 + grouped.order.size() + cells < kNone && 28 * cells < kNone) {
        WeldGrouped<uint32_t>(vertices, count, tolerance, grouped, map);
    } else {
        WeldGrouped<uint64_t>(vertices, count, tolerance, grouped, map);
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
