// The scene's per-tick work beside plain baselines:
//  - UpdateTick of 10,000 objects in a tree six levels deep, a linear
//    position controller on one object in ten, beside a loop composing as
//    many TRS matrices (ComposeTRS + Multiply) as the tick recomputes;
//  - the same tick under a camera that stays put (the moved objects are
//    tested again against it) beside the tick under a camera that moves
//    every tick (it tests every object);
//  - a tick of 1,000 lit objects among 100 attenuated point lights with one
//    light moving (incremental relighting), beside RelightAll of every
//    object.
#include "kel/kel_base.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> LinearVectorKeys()
{
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    };
    put(0); // slot: position
    put(3); // three keys
    const float keys[3][4] = {{0, 0, 0, 0}, {100, 1, 2, 3}, {200, -1, 0, 1}};
    for (const auto& k : keys) {
        put(static_cast<uint32_t>(static_cast<int32_t>(k[0])));
        for (int i = 1; i < 4; ++i) {
            put(std::bit_cast<uint32_t>(k[i]));
        }
    }
    return bytes;
}

// 10,000 objects breadth first, seven children each, in six levels (the
// last one partly filled); one object in ten, never the root, animated.
Scene* BuildTree(int objects)
{
    ResetScenes();
    Scene* scene = CreateScene("tree");
    const std::vector<uint8_t> keys = LinearVectorKeys();
    const uint32_t create[2] = {0, 4};
    std::deque<std::pair<SceneObject*, int>> parents;
    SceneObject* root = scene->AddObject(0, nullptr);
    parents.emplace_back(root, 0);
    int made = 1;
    while (made < objects && !parents.empty()) {
        auto [parent, depth] = parents.front();
        parents.pop_front();
        if (depth >= 5) {
            continue;
        }
        for (int c = 0; c < 7 && made < objects; ++c) {
            scene->current = parent;
            scene->addAsChild = parent->firstChild == nullptr ? 1 : 0;
            if (parent->firstChild != nullptr) {
                scene->current = parent->firstChild;
            }
            SceneObject* o = scene->AddObject(0, nullptr);
            o->position = Float3{static_cast<float>(c), 1, 0};
            if (made % 10 == 5) {
                o->HandleMessage(kMsgCreateController, {reinterpret_cast<const uint8_t*>(create), 8});
                o->HandleMessage(kMsgLoadController, {keys.data(), static_cast<uint32_t>(keys.size())});
            }
            parents.emplace_back(o, depth + 1);
            ++made;
        }
    }
    return scene;
}

int CountDirtyAfterControllers(Scene* scene)
{
    scene->root->SendToAll(kMsgEvaluateControllers, MessageArgs::None());
    int dirty = 0;
    for (uint32_t i = 0; i < scene->objects.Count(); ++i) {
        dirty += static_cast<SceneObject*>(scene->objects.At(static_cast<int32_t>(i)))->dirty;
    }
    return dirty;
}

void BM_UpdateTick(benchmark::State& state)
{
    Scene* scene = BuildTree(10000);
    scene->UpdateTick();
    int32_t t = 0;
    for (auto _ : state) {
        scene->localTime = t;
        t = (t + 1) % 200;
        scene->UpdateTick();
        benchmark::DoNotOptimize(scene->root->world);
    }
    scene->localTime = 50;
    const int dirty = CountDirtyAfterControllers(scene);
    state.counters["objects"] = static_cast<double>(scene->objects.Count());
    state.counters["recomputed"] = dirty;
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(scene->objects.Count()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    ResetScenes();
}
BENCHMARK(BM_UpdateTick)->Unit(benchmark::kMicrosecond);

// The same number of matrices as the tree holds, composed and combined with
// a parent matrix in a plain loop over arrays.
void BM_ComposeTRSBaseline(benchmark::State& state)
{
    const int count = 10000;
    std::vector<Float3> positions(count), scales(count, Float3{1, 1, 1});
    std::vector<Quat4> rotations(count, Quat4{1, 0, 0, 0});
    std::vector<Matrix44> worlds(count, Matrix44::Identity());
    std::vector<int> parentOf(count);
    for (int i = 0; i < count; ++i) {
        positions[i] = Float3{static_cast<float>(i % 7), 1, 0};
        parentOf[i] = i == 0 ? 0 : (i - 1) / 7;
    }
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Matrix44 local = ComposeTRS(positions[i], scales[i], rotations[i]);
            local.Multiply(worlds[parentOf[i]]);
            worlds[i] = local;
        }
        benchmark::DoNotOptimize(worlds.data());
    }
    state.counters["ns/object"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposeTRSBaseline)->Unit(benchmark::kMicrosecond);

// The tree with a camera at its top level, above the tree looking down at it,
// moved every tick or never.
void TickUnderACamera(benchmark::State& state, bool cameraMoves)
{
    Scene* scene = BuildTree(10000);
    scene->current = scene->root;
    scene->addAsChild = 0;
    SceneObject* camera = scene->AddObject(2, "cam");
    camera->position = Float3{3, 12, 0};
    scene->UpdateTick();
    int32_t t = 0;
    for (auto _ : state) {
        scene->localTime = t;
        t = (t + 1) % 200;
        if (cameraMoves) {
            camera->position.x = static_cast<float>(t) * 0.001f;
            camera->dirty = 1;
        }
        scene->UpdateTick();
        benchmark::DoNotOptimize(scene->visibleCount);
    }
    state.counters["seen"] = scene->visibleCount;
    ResetScenes();
}

void BM_TickUnderAStillCamera(benchmark::State& state)
{
    TickUnderACamera(state, false);
}
BENCHMARK(BM_TickUnderAStillCamera)->Unit(benchmark::kMicrosecond);

void BM_TickUnderAMovingCamera(benchmark::State& state)
{
    TickUnderACamera(state, true);
}
BENCHMARK(BM_TickUnderAMovingCamera)->Unit(benchmark::kMicrosecond);

struct LitScene {
    Scene* scene;
    Light* moving;
};

LitScene BuildLitScene()
{
    ResetScenes();
    Scene* scene = CreateScene("lit");
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-100, 100);
    scene->AddObject(0, "root");
    for (int i = 0; i < 1000; ++i) {
        SceneObject* o = scene->AddObject(0, nullptr);
        o->lit = 1;
        o->bounds.radius = 1;
        o->position = Float3{coordinate(random), coordinate(random), coordinate(random)};
    }
    Light* moving = nullptr;
    for (int i = 0; i < 100; ++i) {
        auto* l = static_cast<Light*>(scene->AddObject(1, nullptr));
        l->kind = kLightPoint;
        l->linearAttenuation = 0.1f;
        l->quadraticAttenuation = 0.01f;
        l->position = Float3{coordinate(random), coordinate(random), coordinate(random)};
        l->HandleMessage(kMsgRegisterLight, MessageArgs::None());
        moving = l;
    }
    scene->UpdateTick();
    return {scene, moving};
}

void BM_TickWithOneMovingLight(benchmark::State& state)
{
    LitScene lit = BuildLitScene();
    float angle = 0;
    for (auto _ : state) {
        angle += 0.01f;
        lit.moving->position = Float3{60 * std::cos(angle), 60 * std::sin(angle), 0};
        lit.moving->dirty = 1;
        lit.scene->UpdateTick();
    }
    ResetScenes();
}
BENCHMARK(BM_TickWithOneMovingLight)->Unit(benchmark::kMicrosecond);

void BM_RelightAllObjects(benchmark::State& state)
{
    LitScene lit = BuildLitScene();
    Scene* scene = lit.scene;
    for (auto _ : state) {
        for (uint32_t i = 0; i < scene->objects.Count(); ++i) {
            static_cast<SceneObject*>(scene->objects.At(static_cast<int32_t>(i)))->RelightAll();
        }
    }
    ResetScenes();
}
BENCHMARK(BM_RelightAllObjects)->Unit(benchmark::kMicrosecond);

// The heap keeps what the objects gave back, so that each round measures
// the lists and links rather than the kernel faulting fresh pages in.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

std::vector<std::string> NamesInOrder(int count)
{
    KeepFreedMemory();
    std::vector<std::string> names(static_cast<size_t>(count));
    char text[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "n%07d", i);
        names[static_cast<size_t>(i)] = text;
    }
    return names;
}

// A scene's top level of N objects added in name order, as a script of
// particles or generated objects builds it: each AddObject links the
// sibling and appends to the name table; then the scene is destroyed.
void BM_AddTopLevelInNameOrder(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> names = NamesInOrder(count);
    auto round = [&] {
        Scene* scene = CreateScene("wide");
        for (const std::string& name : names) {
            scene->AddObject(0, name.c_str());
        }
        benchmark::DoNotOptimize(scene->objects.Count());
        ResetScenes();
    };
    round(); // the heap's first growth is not the lists' cost
    for (auto _ : state) {
        round();
    }
    state.counters["ns/object"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddTopLevelInNameOrder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Baseline: the same objects made and named, kept in a plain vector, then
// destroyed.
void BM_MakeNamedObjectsBaseline(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> names = NamesInOrder(count);
    std::vector<SceneObject*> made;
    auto round = [&] {
        for (const std::string& name : names) {
            auto* o = new SceneObject;
            o->SetName(name.c_str());
            made.push_back(o);
        }
        benchmark::DoNotOptimize(made.data());
        for (SceneObject* o : made) {
            delete o;
        }
        made.clear();
        made.shrink_to_fit();
    };
    round();
    for (auto _ : state) {
        round();
    }
    state.counters["ns/object"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_MakeNamedObjectsBaseline)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
