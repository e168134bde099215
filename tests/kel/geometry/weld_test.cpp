// The fast weld against the pairwise one, and the weld's own rules.
#include "kel/geometry/weld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// WeldMap and the two ways it picks between by size; each must give the
// pairwise map.
struct FastWeld {
    const char* name;
    std::vector<uint32_t> (*weld)(const Float3*, uint32_t, float);
};
const FastWeld kFastWelds[] = {{"WeldMap", WeldMap}, {"hashed", WeldMapHashed}, {"grouped", WeldMapGrouped}};

TEST(Weld, MergesIntoTheFirstNearSurvivor)
{
    struct Case {
        const char* what;
        std::vector<Float3> vertices;
        float tolerance;
        std::vector<uint32_t> map;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"two of three", {{0, 0, 0}, {0.005f, 0, 0}, {1, 0, 0}}, 0.01f, {0, 0, 2}},
        {"exactly the tolerance apart stays", {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}}, 0.5f, {0, 1, 2}},
        // 2 is near 1 but 1 merged into 0, and 2 is not near 0: 2 survives.
        {"no chains", {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}}, 1.0f, {0, 0, 2}},
        // 2 is near both survivors 0 and 1; it goes to the first.
        {"lowest survivor wins", {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}}, 0.75f, {0, 1, 0}},
        {"zero tolerance merges nothing", {{1, 1, 1}, {1, 1, 1}}, 0.0f, {0, 1}},
        {"negative tolerance", {{1, 1, 1}, {1, 1, 1}}, -1.0f, {0, 1}},
        {"NaN tolerance", {{1, 1, 1}, {1, 1, 1}}, nan, {0, 1}},
        {"infinite tolerance", {{1, 1, 1}, {-1e30f, 5, 5}, {3, 3, 3}}, inf, {0, 0, 0}},
        {"non-finite vertices never merge", {{inf, 0, 0}, {inf, 0, 0}, {nan, 0, 0}, {0, 0, 0}}, 1.0f, {0, 1, 2, 3}},
        {"negative cells", {{-0.001f, -5, -5}, {0.001f, -5, -5}, {-0.0125f, -5, -5}}, 0.01f, {0, 0, 2}},
        {"huge coordinates", {{3e38f, 0, 0}, {3e38f, 0, 0}, {-3e38f, 0, 0}}, 1e-30f, {0, 0, 2}},
        {"huge coordinates in every axis",
         {{3e38f, 3e38f, 3e38f}, {3e38f, 3e38f, 3e38f}, {-3e38f, -3e38f, -3e38f}},
         1e-30f,
         {0, 0, 2}},
        // Cells are 0.02 wide. The first four share a cell with nothing
        // near it; 2 is near both 0 and 1 and goes to 0. 4 is alone.
        {"a cell apart from all others",
         {{0.002f, 0.005f, 0.005f},
          {0.0135f, 0.005f, 0.005f},
          {0.008f, 0.005f, 0.005f},
          {0.0135f, 0.005f, 0.005f},
          {5, 5, 5}},
         0.01f,
         {0, 1, 0, 1, 4}},
        // 0 and 3 reach into the cell of 1 and 2, whose vertices reach
        // nowhere; nobody is near across the two cells.
        {"a cell seen from one it does not see",
         {{0.0201f, 0.005f, 0.005f}, {0.002f, 0.005f, 0.005f}, {0.008f, 0.005f, 0.005f}, {0.0202f, 0.005f, 0.005f}},
         0.01f,
         {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<uint32_t>(c.vertices.size());
        EXPECT_EQ(WeldMapPairwise(c.vertices.data(), n, c.tolerance), c.map);
        for (const FastWeld& fast : kFastWelds) {
            EXPECT_EQ(fast.weld(c.vertices.data(), n, c.tolerance), c.map) << fast.name;
        }
    }
}

// Points on a lattice whose step is the tolerance (or a fraction of it), so
// many pairs lie exactly at the tolerance, plus jitter below it and duplicates.
std::vector<Float3> RandomCloud(std::mt19937& random, uint32_t count, float tolerance)
{
    std::uniform_int_distribution<int> lattice(-6, 6);
    auto step = [&] { return tolerance * static_cast<float>(lattice(random)); };
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    std::vector<Float3> cloud;
    for (uint32_t i = 0; i < count; ++i) {
        Float3 v{step(), step(), step()};
        switch (kind(random)) {
        case 0:
            break; // exactly on the lattice
        case 1:
            v = Float3{v.x + 0.5f * tolerance * jitter(random), v.y, v.z + 0.999f * tolerance * jitter(random)};
            break;
        case 2:
            if (!cloud.empty()) {
                v = cloud[random() % cloud.size()]; // a duplicate
            }
            break;
        default:
            v = Float3{v.x * 0.5f, v.y * 0.25f, v.z + tolerance * jitter(random)};
            break;
        }
        cloud.push_back(v);
    }
    return cloud;
}

TEST(Weld, FastWeldEqualsPairwiseOnRandomMeshes)
{
    std::mt19937 random(1234);
    const float tolerances[] = {0.001f, 0.01f, 0.1f, 0.37f, 1.0f, 3.0f};
    for (int round = 0; round < 60; ++round) {
        const float tolerance = tolerances[round % 6];
        const auto count = static_cast<uint32_t>(1 + random() % 700);
        const std::vector<Float3> cloud = RandomCloud(random, count, tolerance);
        SCOPED_TRACE("round " + std::to_string(round) + ", tolerance " + std::to_string(tolerance));
        const std::vector<uint32_t> slow = WeldMapPairwise(cloud.data(), count, tolerance);
        for (const FastWeld& fast : kFastWelds) {
            ASSERT_EQ(fast.weld(cloud.data(), count, tolerance), slow) << fast.name;
        }
        uint32_t merged = 0;
        for (uint32_t k = 0; k < count; ++k) {
            merged += slow[k] != k;
        }
        if (count > 300) {
            EXPECT_GT(merged, 0u); // the clouds do exercise merging
        }
    }
}

// Clusters of points closer than the tolerance, scattered over a span that
// is small or very large in cells: a span of 2e6 / 0.002 cells in every
// axis does not fit one 64-bit cell key, so the cells are grouped another way.
TEST(Weld, FastWeldEqualsPairwiseOverNarrowAndWideSpans)
{
    // 400: keys of 57 bits, the widest the grouped weld sorts in one key.
    const float spans[] = {10.0f, 400.0f, 1.0e6f};
    for (float span : spans) {
        SCOPED_TRACE("span " + std::to_string(span));
        std::mt19937 random(99);
        std::uniform_real_distribution<float> place(-span, span);
        std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
        std::vector<Float3> cloud;
        for (int cluster = 0; cluster < 150; ++cluster) {
            const Float3 centre{place(random), place(random), place(random)};
            for (int k = 0; k < 4; ++k) {
                cloud.push_back(
                    Float3{centre.x + jitter(random), centre.y + jitter(random), centre.z + jitter(random)});
            }
        }
        std::shuffle(cloud.begin(), cloud.end(), random);
        const auto count = static_cast<uint32_t>(cloud.size());
        const std::vector<uint32_t> slow = WeldMapPairwise(cloud.data(), count, 0.001f);
        for (const FastWeld& fast : kFastWelds) {
            EXPECT_EQ(fast.weld(cloud.data(), count, 0.001f), slow) << fast.name;
        }
        uint32_t merged = 0;
        for (uint32_t k = 0; k < count; ++k) {
            merged += slow[k] != k;
        }
        EXPECT_GT(merged, 0u);
        EXPECT_LT(merged, count - 150);
    }
}

TEST(Weld, ApplyRemovesMergedVerticesAndRenumbersCorners)
{
    MeshGeometry g;
    const Float3 points[] = {{0, 0, 0}, {0.005f, 0, 0}, {1, 0, 0}, {1.004f, 0, 0}, {2, 0, 0}};
    for (uint32_t k = 0; k < 5; ++k) {
        g.vertices.At(k) = points[k];
    }
    const int32_t corners[6] = {1, 3, 4, 0, 2, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        g.faces.At(i / 3).corners[i % 3] = MeshCorner{corners[i], 7};
    }
    std::vector<uint32_t> map = WeldMap(g.vertices.Data(), 5, 0.01f);
    EXPECT_EQ(ApplyWeld(g, map), 2u);
    ASSERT_EQ(g.vertices.Count(), 3u);
    EXPECT_EQ(g.vertices[1].x, 1.0f);
    EXPECT_EQ(g.vertices[2].x, 2.0f);
    const int32_t want[6] = {0, 1, 2, 0, 1, 1};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g.faces[i / 3].corners[i % 3].vertex, want[i]) << i;
        EXPECT_EQ(g.faces[i / 3].corners[i % 3].normal, 7);
    }
}

} // namespace
