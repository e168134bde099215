// The vertex weld; see weld.h.
#include "kel/geometry/weld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/mman.h>

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// Below this many vertices the hash table is as fast or faster (weld_bench:
// the two cross between 100k and 150k); above it its lookups miss the cache
// and grouping by cell wins.
constexpr uint32_t kGroupedFrom = 150000;

// The cell of quotient q (a coordinate over the cell size): floor(q), without
// a library call, clamped well inside int64 so that a neighbour (+-1) cannot
// overflow. Clamping only puts far-apart points into one cell; they are
// still compared exactly, and points that far out are near only when equal.
int64_t FloorCell(double q)
{
    constexpr double kLimit = 4.0e18;
    if (!(q < kLimit)) {
        return static_cast<int64_t>(kLimit);
    }
    if (!(q > -kLimit)) {
        return -static_cast<int64_t>(kLimit);
    }
    const auto t = static_cast<int64_t>(q);
    return t - (static_cast<double>(t) > q ? 1 : 0);
}

// A vertex within kMargin of a cell's middle (in quotient) looks on both
// sides of it along that axis. The hashed weld divides by the cell size,
// the grouped one multiplies by its reciprocal. Why the margin still holds
// for the product: the cell size h = 2 * tolerance is exact in double,
// r = 1/h and q = x * r are each rounded once, so q is x / h within a
// relative 2^-52. Two different floats closer than the tolerance
// differ by at least an ulp of the larger, so |x| < 2^24 * tolerance and
// |q| < 2^23: q is off by at most 2^-29 of a cell, and q - floor(q) is
// exact. A point near another is less than half a cell plus 2^-28 away in
// quotient, far inside the margin of 1e-6 of a cell, so it lies in the
// cells the margin rule selects. Equal coordinates give equal quotients
// and share a cell, however large (or clamped) they are.
constexpr double kMargin = 1e-6;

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

// The grouped weld packs a vertex's cell into one 64-bit key: per axis the
// cell's offset from one below the lowest cell, in a field wide enough for
// one above the highest, so a neighbour (+-1 in one field) is the key plus a
// constant and never carries into another field.
struct KeyLayout {
    int64_t low[3]; // offset 1 in each field
    int shift[3];   // x field highest, z lowest
    uint64_t stride[3];
    int bits; // above kReachShift: the span does not fit one key
};

// The vertex's reach rides in the key's top bits, above the sorted ones.
constexpr int kReachShift = 58;

int BitWidth(uint64_t value)
{
    int bits = 0;
    for (; value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

// For each reach, the cells of the box as a bit set over the 27 cells
// around a vertex's own, cell (dx, dy, dz) in 0..2 being bit 9 dx + 3 dy + dz.
// Bit 2a of a reach asks for the lower neighbour along axis a, bit 2a + 1
// for the upper one.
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

// A cell's non-empty neighbour: where its survivors start, and which of the
// 27 cells around it it is (kEndOfCells ends a cell's list).
struct Neighbour {
    uint32_t slot;
    uint32_t cell;
};

constexpr uint32_t kEndOfCells = 27;
constexpr uint32_t kNoList = kNone;
constexpr uint32_t kClosed = 1u << 31; // marks a closed cell's survivor slot

// An uninitialised scratch array of trivially copyable T. A large one is
// put on 2 MB pages where the kernel grants them: the grouped weld reads
// and writes its big arrays at random, and on 4 kB pages nearly every such
// access also misses the TLB. A small one is not (clearing whole 2 MB pages
// would cost more than it saves). Running out of memory aborts, as a
// container does without exceptions.
template <typename T>
class ScratchArray {
public:
    explicit ScratchArray(size_t count)
    {
        constexpr size_t kHugePage = size_t{2} << 20;
        const size_t bytes = std::max<size_t>(1, count * sizeof(T));
        if (bytes < 2 * kHugePage) {
            data_ = static_cast<T*>(std::malloc(bytes));
        } else {
            const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            data_ = static_cast<T*>(std::aligned_alloc(kHugePage, rounded));
            if (data_ != nullptr) {
                madvise(data_, rounded, MADV_HUGEPAGE); // a hint: failing is harmless
            }
        }
        if (data_ == nullptr) {
            std::abort();
        }
    }
    ~ScratchArray() { std::free(data_); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* Data() { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    T* data_;
};

// A survivor as the index-order pass keeps it. Index kNone ends a cell's list.
struct Survivor {
    float x, y, z;
    uint32_t index;
};

bool NearSurvivor(const Survivor& s, const Float3& v, float tolerance)
{
    return std::fabs(s.x - v.x) < tolerance && std::fabs(s.y - v.y) < tolerance && std::fabs(s.z - v.z) < tolerance;
}

// Stable LSD radix sort of (key, index) pairs on the low `bits` of the key,
// in passes of at most 11 bits; all digit counts are taken in one read and a
// digit that is the same for every key costs no pass. Bits above `bits` are
// carried, not sorted on.
// The pairs are keys[0..n) and values[0..n); the spare arrays are as long,
// and the sorted pairs end up in either (the pointers are swapped to match).
void RadixSort(uint64_t*& keys, uint32_t*& values, uint64_t* spareKeys, uint32_t* spareValues, size_t n, int bits)
{
    constexpr int kMaxDigit = 11;
    const int passes = (bits + kMaxDigit - 1) / kMaxDigit;
    if (passes == 0 || n == 0) {
        return;
    }
    const int digit = (bits + passes - 1) / passes;
    const size_t buckets = size_t{1} << digit;
    uint64_t masks[8];
    for (int pass = 0; pass < passes; ++pass) {
        masks[pass] = (uint64_t{1} << std::max(0, std::min(digit, bits - pass * digit))) - 1;
    }
    std::vector<uint32_t> counts(buckets * passes, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t key = keys[i];
        for (int pass = 0; pass < passes; ++pass) {
            ++counts[pass * buckets + ((key >> (pass * digit)) & masks[pass])];
        }
    }
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t* start = &counts[pass * buckets];
        const int shift = pass * digit;
        const uint64_t mask = masks[pass];
        if (start[(keys[0] >> shift) & mask] == n) {
            continue;
        }
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            const uint32_t here = start[b];
            start[b] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t to = start[(keys[i] >> shift) & mask]++;
            spareKeys[to] = keys[i];
            spareValues[to] = values[i];
        }
        std::swap(keys, spareKeys);
        std::swap(values, spareValues);
    }
}

// The grouped weld's keys: for each finite vertex, in index order, its key
// (its cell, with its reach in the top bits) and the vertex itself, and its
// reach. Returns how many were placed.
size_t PlaceKeys(const Float3* vertices, uint32_t count, float tolerance, const KeyLayout& layout,
                 const std::vector<uint8_t>& finite, uint64_t* keys, uint32_t* order, std::vector<uint8_t>& reach)
{
    const double reciprocal = 1.0 / (2.0 * static_cast<double>(tolerance));
    size_t placed = 0;
    for (uint32_t j = 0; j < count; ++j) {
        if (!finite[j]) {
            continue;
        }
        const Float3& v = vertices[j];
        const float coordinate[3] = {v.x, v.y, v.z};
        uint64_t key = 0;
        uint32_t r = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double q = static_cast<double>(coordinate[axis]) * reciprocal;
            const int64_t cell = FloorCell(q);
            const double within = q - static_cast<double>(cell);
            r |= (within < 0.5 + kMargin ? 1u : 0u) << (2 * axis);
            r |= (within > 0.5 - kMargin ? 2u : 0u) << (2 * axis);
            key |= static_cast<uint64_t>(cell - layout.low[axis]) << layout.shift[axis];
        }
        reach[j] = static_cast<uint8_t>(r);
        keys[placed] = key | static_cast<uint64_t>(r) << kReachShift;
        order[placed++] = j;
    }
    return placed;
}

// The cells of the sorted keys, in key order: each cell's key and where its
// vertices start, one run past the last with a key above every neighbour's,
// and the union of its vertices' reaches.
struct CellRuns {
    std::vector<uint64_t> key;
    std::vector<uint32_t> first;
    std::vector<uint8_t> reach;
    size_t cells = 0;
};

// The cell runs of the sorted keys[0..placed).
CellRuns FindCellRuns(const uint64_t* keys, size_t placed)
{
    CellRuns runs;
    std::vector<uint64_t>& runKey = runs.key;
    std::vector<uint32_t>& runFirst = runs.first;
    std::vector<uint8_t>& runReach = runs.reach;
    runKey.reserve(placed + 1);
    runFirst.reserve(placed + 1);
    runReach.reserve(placed);
    constexpr uint64_t kCellBits = (uint64_t{1} << kReachShift) - 1;
    for (size_t p = 0; p < placed; ++p) {
        const uint64_t key = keys[p] & kCellBits;
        if (p == 0 || key != runKey.back()) {
            runKey.push_back(key);
            runFirst.push_back(static_cast<uint32_t>(p));
            runReach.push_back(0);
        }
        runReach.back() |= static_cast<uint8_t>(keys[p] >> kReachShift);
    }
    runs.cells = runKey.size();
    runKey.push_back(std::numeric_limits<uint64_t>::max());
    runFirst.push_back(static_cast<uint32_t>(placed));
    return runs;
}

// One sweep over the cells in key order lists each cell's non-empty
// neighbours (its own first) among those its vertices' boxes hold. The
// row (x + dx, y + dy) is found by a cursor per row that only moves
// forward, since the key it looks for grows with the cell's key.
// A cell's survivors live in `survivors` from 1 + first + cell on, one
// slot per vertex and an end mark.
//
// A closed cell, one whose box holds no other non-empty cell, needs no
// neighbour list: a vertex near one of its vertices lies in that box, so
// none of them is near a vertex outside the cell, and the weld among
// them alone is their result. A lone vertex in a closed cell survives
// and is not visited again; the others are compared, in the index-order
// pass, with their own cell's survivors only (their entry in listOf is
// kClosed | the cell's first survivor slot). Vertices of other cells may
// still scan a closed cell's slots but never find a near one there, so
// what the slots hold (a lone vertex is left out) does not change their
// result.
void ListNeighbours(const CellRuns& runs, const KeyLayout& layout, const uint32_t* order, Neighbour* neighbours,
                    uint32_t* listOf)
{
    const std::vector<uint64_t>& runKey = runs.key;
    const std::vector<uint32_t>& runFirst = runs.first;
    const std::vector<uint8_t>& runReach = runs.reach;
    const size_t cells = runs.cells;
    size_t cursor[9] = {};
    size_t used = 0;
    for (size_t c = 0; c < cells; ++c) {
        const uint32_t box = boxes.cells[runReach[c]];
        const auto list = static_cast<uint32_t>(used);
        const auto ownSlot = static_cast<uint32_t>(1 + runFirst[c] + c);
        neighbours[used++] = {ownSlot, kOwnCell};
        for (uint32_t row = 0; row < 9; ++row) {
            if ((box >> (3 * row) & 7) == 0) {
                continue;
            }
            const uint64_t below = runKey[c] + (row / 3) * layout.stride[0] + (row % 3) * layout.stride[1] -
                                   layout.stride[0] - layout.stride[1] - layout.stride[2];
            size_t k = cursor[row];
            while (runKey[k] < below) {
                ++k;
            }
            cursor[row] = k;
            for (; runKey[k] <= below + 2 * layout.stride[2]; ++k) {
                const auto cell = static_cast<uint32_t>(3 * row + (runKey[k] - below));
                if (cell != kOwnCell && (box >> cell & 1) != 0) {
                    neighbours[used++] = {static_cast<uint32_t>(1 + runFirst[k] + k), cell};
                }
            }
        }
        const uint32_t first = runFirst[c], last = runFirst[c + 1];
        if (used > list + 1) {
            neighbours[used++] = {0, kEndOfCells};
            for (uint32_t p = first; p < last; ++p) {
                listOf[order[p]] = list;
            }
            continue;
        }
        used = list;
        if (last - first > 1) {
            for (uint32_t p = first; p < last; ++p) {
                listOf[order[p]] = kClosed | ownSlot;
            }
        }
    }
}

// The vertices that have a list, in index order, each against the
// survivors of the cells in its box (listed lowest index first, so the
// first near one is the lowest in that cell). A vertex's neighbour list
// is fetched a few vertices ahead, the survivors it points at a few
// vertices after.
void ResolveInIndexOrder(const Float3* vertices, uint32_t count, float tolerance, const std::vector<uint8_t>& reach,
                         const Neighbour* neighbours, const uint32_t* listOf, Survivor* survivors,
                         std::vector<uint32_t>& map)
{
    constexpr uint32_t kAhead = 12;
    for (uint32_t j = 0; j < count; ++j) {
        if (j + 2 * kAhead < count && listOf[j + 2 * kAhead] < kClosed) {
            __builtin_prefetch(&neighbours[listOf[j + 2 * kAhead]]);
        }
        if (j + kAhead < count) {
            const uint32_t ahead = listOf[j + kAhead];
            if (ahead < kClosed) {
                for (uint32_t e = ahead; neighbours[e].cell != kEndOfCells; ++e) {
                    __builtin_prefetch(&survivors[neighbours[e].slot]);
                }
            } else if (ahead != kNoList) {
                __builtin_prefetch(&survivors[ahead & ~kClosed]);
            }
        }
        const uint32_t list = listOf[j];
        if (list == kNoList) {
            continue;
        }
        const Float3& v = vertices[j];
        if (list >= kClosed) {
            uint32_t s = list & ~kClosed;
            while (survivors[s].index != kNone && !NearSurvivor(survivors[s], v, tolerance)) {
                ++s;
            }
            if (survivors[s].index != kNone) {
                map[j] = survivors[s].index;
            } else {
                survivors[s] = Survivor{v.x, v.y, v.z, j};
            }
            continue;
        }
        const uint32_t box = boxes.cells[reach[j]];
        uint32_t best = kNone;
        uint32_t own = neighbours[list].slot;
        for (; survivors[own].index < best; ++own) {
            if (NearSurvivor(survivors[own], v, tolerance)) {
                best = survivors[own].index;
            }
        }
        for (uint32_t e = list + 1; neighbours[e].cell != kEndOfCells; ++e) {
            if ((box >> neighbours[e].cell & 1) == 0) {
                continue;
            }
            for (uint32_t s = neighbours[e].slot; survivors[s].index < best; ++s) {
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

// The grouped weld on finite vertices whose cells fit `layout`; map starts
// as the identity. Its steps: keys in index order, a radix sort on them,
// the cells' runs, each cell's neighbour list, and the index-order pass.
void WeldGrouped(const Float3* vertices, uint32_t count, float tolerance, const KeyLayout& layout,
                 const std::vector<uint8_t>& finite, std::vector<uint32_t>& map)
{
    ScratchArray<uint64_t> keyStore(2 * static_cast<size_t>(count));
    ScratchArray<uint32_t> orderStore(2 * static_cast<size_t>(count));
    uint64_t* keys = keyStore.Data();
    uint32_t* order = orderStore.Data();
    std::vector<uint8_t> reach(count, 0);
    const size_t placed = PlaceKeys(vertices, count, tolerance, layout, finite, keys, order, reach);
    RadixSort(keys, order, keys + count, order + count, placed, layout.bits);
    const CellRuns runs = FindCellRuns(keys, placed);

    ScratchArray<Survivor> survivors(1 + placed + runs.cells);
    for (size_t s = 0; s < 1 + placed + runs.cells; ++s) {
        survivors[s] = Survivor{0, 0, 0, kNone};
    }
    ScratchArray<Neighbour> neighbours(28 * runs.cells);
    ScratchArray<uint32_t> listOf(count);
    std::fill_n(&listOf[0], count, kNoList);
    ListNeighbours(runs, layout, order, neighbours.Data(), listOf.Data());
    ResolveInIndexOrder(vertices, count, tolerance, reach, neighbours.Data(), listOf.Data(), survivors.Data(), map);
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

std::vector<uint32_t> WeldMapHashed(const Float3* vertices, uint32_t count, float tolerance)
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
            cell[axis] = FloorCell(static_cast<double>(coordinate[axis]) / cellSize);
            const double within = static_cast<double>(coordinate[axis]) / cellSize - static_cast<double>(cell[axis]);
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

std::vector<uint32_t> WeldMapGrouped(const Float3* vertices, uint32_t count, float tolerance)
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
    const double reciprocal = 1.0 / (2.0 * static_cast<double>(tolerance));
    KeyLayout layout{};
    int width[3];
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t first = FloorCell(static_cast<double>(lo[axis]) * reciprocal);
        const int64_t last = FloorCell(static_cast<double>(hi[axis]) * reciprocal);
        layout.low[axis] = first - 1;
        width[axis] = BitWidth(static_cast<uint64_t>(last - first + 2));
    }
    layout.shift[2] = 0;
    layout.shift[1] = width[2];
    layout.shift[0] = width[2] + width[1];
    layout.bits = width[0] + width[1] + width[2];
    // Survivor slots and neighbour entries (at most 28 per cell) are 32-bit
    // with the top bit free for kClosed. Checked before the strides, whose
    // shifts are only in range for a key that fits.
    if (layout.bits > kReachShift || 28 * static_cast<uint64_t>(count) >= kClosed) {
        return WeldMapHashed(vertices, count, tolerance);
    }
    for (int axis = 0; axis < 3; ++axis) {
        layout.stride[axis] = uint64_t{1} << layout.shift[axis];
    }
    WeldGrouped(vertices, count, tolerance, layout, finite, map);
    return map;
}

std::vector<uint32_t> WeldMap(const Float3* vertices, uint32_t count, float tolerance)
{
    return count < kGroupedFrom ? WeldMapHashed(vertices, count, tolerance)
                                : WeldMapGrouped(vertices, count, tolerance);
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
