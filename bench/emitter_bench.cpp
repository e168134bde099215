// Particles beside plain objects, at 640 x 480 on the GL driver at hand
// (llvmpipe under Xvfb):
//  - `Particles`: a scene of 5 emitters at their defaults (one particle per
//    emitter per tick, fading out in 334 ticks, about 1,670 alive), one
//    tick per iteration: UpdateTick (motion, life and fade, world matrices,
//    light selection, the retest against the still camera) and Render
//    (emission and removal included, particles in the blended pass);
//  - beside it, in the same run, as many ticks of a scene of as many plain
//    mesh objects of the same mesh and material, standing where the
//    particles stood after the warm-up, not moving, ticked and drawn the
//    same way.
// Both end each tick with glFinish. The `ratio` counter is the time per
// particle over the time per still object.
//
// Needs a display (Xvfb is enough); without one both report an error.
#include "bench_gl_window.h"
#include "kel/geometry/mesh_file.h"
#include "kel/kel_base.h"
#include "kel/materials/material_file.h"

#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kEmitters = 5;
constexpr int kWarmUpTicks = 400; // past the 334 ticks a particle lives

// An axis-aligned box of half-size h: 12 triangles, counter-clockwise seen
// from outside, the loader computing the normals.
MeshFileData Box(float h, const std::string& material)
{
    MeshFileData d;
    for (int i = 0; i < 8; ++i) {
        d.vertices.push_back(Float3{(i & 1) != 0 ? h : -h, (i & 2) != 0 ? h : -h, (i & 4) != 0 ? h : -h});
    }
    const uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) {
        for (uint32_t v : f) {
            d.corners.push_back({v, v});
        }
    }
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    d.hasMaterial = true;
    d.materialName = material;
    d.boxMin = Float3{-h, -h, -h};
    d.boxMax = Float3{h, h, h};
    return d;
}

// A square of half-size h in the xz plane facing +y.
MeshFileData Pad(float h)
{
    MeshFileData d;
    d.vertices = {Float3{-h, 0, -h}, Float3{h, 0, -h}, Float3{h, 0, h}, Float3{-h, 0, h}};
    d.corners = {{0, 0}, {3, 3}, {2, 2}, {0, 0}, {2, 2}, {1, 1}};
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    d.boxMin = Float3{-h, 0, -h};
    d.boxMax = Float3{h, 0, h};
    return d;
}

class EmitterFixture {
public:
    EmitterFixture()
    {
        error_ = gl_.Error();
        if (error_.empty()) {
            WriteContent();
            gl_.InFolder([this] { BuildScenes(); });
        }
    }

    // The tables go while the context still exists.
    ~EmitterFixture()
    {
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
    }

    const std::string& Error() const { return error_; }
    size_t StillObjects() const { return stillObjects_; }
    size_t Particles() const { return CountParticles(*particles_); }

    // One tick and one frame of a scene, as the frame step runs them.
    static void Tick(Scene& scene)
    {
        ++scene.time;
        scene.localTime = scene.time - scene.start;
        currentScene = &scene;
        scene.UpdateTick();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.Render();
        glFinish();
    }
    Scene& ParticleScene() { return *particles_; }
    Scene& StillScene() { return *still_; }

private:
    static size_t CountParticles(const Scene& scene)
    {
        size_t n = 0;
        for (const SceneObject* o = scene.root; o != nullptr; o = o->nextSibling) {
            n += o->transient != 0 ? 1 : 0;
        }
        return n;
    }

    void WriteContent() const
    {
        std::string fault;
        MaterialFileData m;
        m.ambient = {60, 40, 20};
        m.diffuse = {240, 160, 60};
        std::vector<uint8_t> bytes;
        if (!WriteMaterialFile(m, &bytes, &fault)) std::abort();
        gl_.Put("spark.mat", bytes);
        if (!WriteMeshFile(Box(0.4f, "spark.mat"), &bytes, &fault)) std::abort();
        gl_.Put("spark.mesh", bytes);
        if (!WriteMeshFile(Pad(1.0f), &bytes, &fault)) std::abort();
        gl_.Put("pad.mesh", bytes);
    }

    // A camera far above, looking down on emitters in a row that send their
    // particles up toward it (at most 167 units in a particle's life).
    static Scene* NewScene(const char* name)
    {
        Scene* scene = CreateScene(name);
        scene->ambient = Color4{0.2f, 0.2f, 0.2f, 1};
        auto* camera = static_cast<Camera*>(scene->AddObject(kObjectTypeCamera, "cam"));
        camera->position = Float3{0, 400, 0};
        auto* lamp = static_cast<Light*>(scene->AddObject(kObjectTypeLight, "lamp"));
        lamp->kind = kLightPoint;
        lamp->position = Float3{-20, 300, 20};
        lamp->HandleMessage(kMsgRegisterLight, MessageArgs::None());
        return scene;
    }

    void BuildScenes()
    {
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        ResetSharedRandom();
        particles_ = NewScene("particles");
        for (int i = 0; i < kEmitters; ++i) {
            const std::string name = "e" + std::to_string(i);
            auto* e = static_cast<ParticleEmitter*>(particles_->AddObject(kObjectTypeEmitter, name.c_str()));
            e->SetString(kMeshObjectMeshName, "pad.mesh");
            e->SetString(kEmitterParticleMesh, "spark.mesh");
            e->position = Float3{-60.0f + 30.0f * static_cast<float>(i), 0, 0};
        }
        particles_->Activate();
        for (int t = 0; t < kWarmUpTicks; ++t) {
            Tick(*particles_);
        }

        // The still objects stand where the particles are now.
        still_ = NewScene("still");
        for (const SceneObject* o = particles_->root; o != nullptr; o = o->nextSibling) {
            if (o->transient == 0) continue;
            const std::string name = "o" + std::to_string(stillObjects_++);
            SceneObject* s = still_->AddObject(kObjectTypeMesh, name.c_str());
            s->SetString(kMeshObjectMeshName, "spark.mesh");
            s->position = o->position;
            s->rotation = o->rotation;
        }
        still_->Activate();
        Tick(*still_);
        size_t seen = 0;
        for (const SceneObject* o = still_->root; o != nullptr; o = o->nextSibling) {
            seen += o->cameras.Count() > 0 ? 1 : 0;
        }
        if (Particles() < 1500 || seen + 2 < stillObjects_) {
            error_ = std::to_string(Particles()) + " particles, " + std::to_string(seen) + " of " +
                     std::to_string(stillObjects_) + " still objects seen";
        }
    }

    BenchGlWindow gl_{"emitter bench", kWidth, kHeight};
    std::string error_;
    Scene* particles_ = nullptr;
    Scene* still_ = nullptr;
    size_t stillObjects_ = 0;
};

EmitterFixture& Fixture()
{
    static EmitterFixture fixture;
    return fixture;
}

// Seconds per object of a tick of the still scene, measured in the same run
// as each particle figure.
double StillSecondsPerObject(int ticks)
{
    EmitterFixture& f = Fixture();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        EmitterFixture::Tick(f.StillScene());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / ticks / static_cast<double>(f.StillObjects());
}

void Particles(benchmark::State& state)
{
    EmitterFixture& f = Fixture();
    if (!f.Error().empty()) {
        state.SkipWithError(f.Error().c_str());
        return;
    }
    double particleTicks = 0, seconds = 0;
    int iterations = 0;
    for (auto _ : state) {
        particleTicks += static_cast<double>(f.Particles());
        const auto start = std::chrono::steady_clock::now();
        EmitterFixture::Tick(f.ParticleScene());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++iterations;
    }
    const double still = StillSecondsPerObject(iterations);
    const double perParticle = seconds / particleTicks;
    state.counters["particles"] = particleTicks / iterations;
    state.counters["ns_per_particle"] = perParticle * 1e9;
    state.counters["ns_per_still_object"] = still * 1e9;
    state.counters["ratio"] = perParticle / still;
}
BENCHMARK(Particles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
