// The vertex weld on mesh-like clouds: points on a wavy surface where every
// point appears about twice (a duplicate moved by less than the tolerance),
// as in a mesh exported with split vertices.
//  - WeldMap on 10k, 100k and 1M vertices: the time per vertex
//    (items_per_second) should stay flat as n grows;
//  - WeldMapHashed and WeldMapGrouped, the two ways WeldMap picks between,
//    at sizes around the crossover that sets its threshold;
//  - WeldMapPairwise, the O(n^2) reference, on 10k only: the ratio to the
//    fast weld at the same size is the gain.
// Both are checked to give the same map on the smallest cloud before timing.
#include "kel/geometry/weld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace {

constexpr float kTolerance = 0.001f;

std::vector<Float3> Cloud(uint32_t count)
{
    std::mt19937 random(count);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> jitter(-0.4f * kTolerance, 0.4f * kTolerance);
    std::vector<Float3> cloud;
    cloud.reserve(count);
    while (cloud.size() < count) {
        float u = unit(random) * 10, v = unit(random) * 10;
        Float3 p{u, 0.5f * std::sin(u) * std::cos(v), v};
        cloud.push_back(p);
        if (cloud.size() < count) {
            cloud.push_back(Float3{p.x + jitter(random), p.y + jitter(random), p.z + jitter(random)});
        }
    }
    // Duplicates far apart in index order, as split vertices are.
    std::shuffle(cloud.begin(), cloud.end(), random);
    return cloud;
}

const std::vector<Float3>& CachedCloud(uint32_t count)
{
    static std::map<uint32_t, std::vector<Float3>> clouds;
    std::vector<Float3>& cloud = clouds[count];
    if (cloud.size() != count) {
        cloud = Cloud(count);
    }
    return cloud;
}

// `weld` is one of the three ways to the same map.
template <std::vector<uint32_t> (*weld)(const Float3*, uint32_t, float)>
void BM_Weld(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::vector<Float3>& cloud = CachedCloud(count);
    for (auto _ : state) {
        std::vector<uint32_t> map = weld(cloud.data(), count, kTolerance);
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_WeldFast(benchmark::State& state)
{
    BM_Weld<WeldMap>(state);
}
void BM_WeldHashed(benchmark::State& state)
{
    BM_Weld<WeldMapHashed>(state);
}
void BM_WeldGrouped(benchmark::State& state)
{
    BM_Weld<WeldMapGrouped>(state);
}

void BM_WeldPairwise(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    const std::vector<Float3>& cloud = CachedCloud(count);
    for (auto _ : state) {
        std::vector<uint32_t> map = WeldMapPairwise(cloud.data(), count, kTolerance);
        benchmark::DoNotOptimize(map.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

BENCHMARK(BM_WeldFast)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldHashed)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(30000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(150000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldGrouped)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(30000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(150000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldPairwise)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Float3>& small = CachedCloud(10000);
    std::vector<uint32_t> fast = WeldMap(small.data(), 10000, kTolerance);
    const std::vector<uint32_t> slow = WeldMapPairwise(small.data(), 10000, kTolerance);
    if (fast != slow || WeldMapHashed(small.data(), 10000, kTolerance) != slow ||
        WeldMapGrouped(small.data(), 10000, kTolerance) != slow) {
        std::fprintf(stderr, "the fast weld differs from the pairwise weld\n");
        return 1;
    }
    uint32_t merged = 0;
    for (uint32_t k = 0; k < fast.size(); ++k) {
        merged += fast[k] != k;
    }
    std::fprintf(stderr, "10k cloud: %u of 10000 vertices merge\n", merged);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
