// Drawing a frame of 2,000 mesh objects (20 meshes, 10 materials, two lights)
// at 640 x 480 on the GL driver at hand (llvmpipe under Xvfb):
//  - `Engine`: Scene::Render, i.e. the camera messages, the passes, the
//    classification and render list, the visibility sets, each object's
//    Render with its lights, matrix and material, and the mesh's list;
//  - `Replay`: the same display lists replayed by a plain loop over
//    precomputed arrays, sending the same GL calls in the same order (the
//    frame set-up, the empty background pass, per object its lights, matrix,
//    material when it changes, colour and list).
// Both end with glFinish, so a figure is the whole frame, rasterisation
// included; Engine / Replay is the engine's overhead.
//
// Needs a display (Xvfb is enough); without one both benchmarks report an
// error and measure nothing.
#include "bench_gl_window.h"
#include "kel/geometry/indexed_mesh.h"
#include "kel/geometry/mesh_file.h"
#include "kel/kel_base.h"
#include "kel/materials/material_file.h"
#include "kel/objects/mesh_object.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kObjects = 2000;
constexpr int kMeshes = 20;
constexpr int kMaterials = 10;

// A UV sphere of `segments` x `rings` with one normal per vertex,
// counter-clockwise seen from outside.
MeshFileData Sphere(float radius, uint32_t segments, uint32_t rings, const std::string& material)
{
    MeshFileData d;
    const double pi = std::numbers::pi;
    for (uint32_t r = 0; r <= rings; ++r) {
        const double phi = pi * r / rings - pi / 2;
        for (uint32_t s = 0; s <= segments; ++s) {
            const double theta = 2 * pi * s / segments;
            const Float3 n{static_cast<float>(std::cos(phi) * std::cos(theta)), static_cast<float>(std::sin(phi)),
                           static_cast<float>(-std::cos(phi) * std::sin(theta))};
            d.normals.push_back(n);
            d.vertices.push_back(Float3{radius * n.x, radius * n.y, radius * n.z});
        }
    }
    auto at = [&](uint32_t r, uint32_t s) { return r * (segments + 1) + s; };
    auto corner = [&](uint32_t k) { d.corners.push_back({k, k}); };
    for (uint32_t r = 0; r < rings; ++r) {
        for (uint32_t s = 0; s < segments; ++s) {
            if (r > 0) {
                corner(at(r, s));
                corner(at(r, s + 1));
                corner(at(r + 1, s + 1));
            }
            if (r + 1 < rings) {
                corner(at(r, s));
                corner(at(r + 1, s + 1));
                corner(at(r + 1, s));
            }
        }
    }
    d.hasCornerNormals = true;
    d.hasMaterial = true;
    d.materialName = material;
    d.boxMin = Float3{-radius, -radius, -radius};
    d.boxMax = Float3{radius, radius, radius};
    return d;
}

// One light as the minimal loop sends it: the values Light::Setup sends.
struct LightCalls {
    bool directional = true;
    GLfloat attenuation[3] = {1, 0, 0};
    GLfloat diffuse[4] = {1, 1, 1, 1};
    GLfloat specular[4] = {1, 1, 1, 1};
    GLfloat position[4] = {0, 1, 0, 0};
};

struct ObjectCalls {
    Matrix44 world;
    GLuint list = 0;
    int32_t material = -1;
    GLfloat color[4] = {1, 1, 1, 1};
    int lights = 0;
};

void SendMaterial(const Material& m)
{
    // As UseMaterial with alpha 1 for an untextured material: texturing off
    // only when it was on, so never after the first frame's reset.
    const GLenum face = m.twoSided != 0 ? GL_FRONT_AND_BACK : GL_FRONT;
    glMaterialf(face, GL_SHININESS, m.shininess);
    glShadeModel(m.shading == 1 ? GL_FLAT : GL_SMOOTH);
    const GLfloat specular[4] = {m.specular.r, m.specular.g, m.specular.b, m.opacity};
    const GLfloat emission[4] = {m.emission.r, m.emission.g, m.emission.b, m.opacity};
    const GLfloat diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.opacity};
    const GLfloat ambient[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.opacity};
    glMaterialfv(face, GL_SPECULAR, specular);
    glMaterialfv(face, GL_EMISSION, emission);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialf(face, GL_SHININESS, m.shininess);
    if (m.twoSided != 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

class DrawFixture {
public:
    DrawFixture()
    {
        error_ = gl_.Error();
        if (error_.empty()) {
            WriteContent();
            gl_.InFolder([this] { BuildScene(); });
            BuildReplay();
        }
    }

    // The tables go while the context still exists.
    ~DrawFixture()
    {
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
    }

    const std::string& Error() const { return error_; }

    void EngineFrame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene_->Render();
        glFinish();
    }

    void ReplayFrame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The camera's projection message, the depth clear, the material
        // reset and the view, as the engine sends them.
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMultMatrixf(projection_.m);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
        SendMaterial(DefaultMaterial());
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view_.m);
        // The background pass, empty here.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glDisable(GL_LIGHTING);
        glLoadMatrixf(rotationOnly_.m);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(unbounded_.m);
        glMatrixMode(GL_MODELVIEW);
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &scene_->ambient.r);
        // The opaque pass.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        int32_t material = -2;
        for (const ObjectCalls& o : objects_) {
            glPushMatrix();
            glPushMatrix();
            glLoadMatrixf(view_.m);
            glEnable(GL_LIGHTING);
            for (int i = 0; i < 8; ++i) {
                glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
            }
            for (int i = 0; i < o.lights; ++i) {
                SendLight(i, lights_[i]);
            }
            glPopMatrix();
            glMultMatrixf(o.world.m);
            if (o.material != material) {
                material = o.material;
                glDisable(GL_COLOR_MATERIAL);
                SendMaterial(GetMaterial(o.material));
            }
            glColor4fv(o.color);
            glCallList(o.list);
            glPopMatrix();
        }
        glFinish();
    }

private:
    static void SendLight(int number, const LightCalls& l)
    {
        const GLenum id = static_cast<GLenum>(GL_LIGHT0 + number);
        glEnable(id);
        if (!l.directional) {
            glLightf(id, GL_CONSTANT_ATTENUATION, l.attenuation[0]);
            glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation[1]);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation[2]);
            glLightf(id, GL_SPOT_EXPONENT, 0);
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
        const GLfloat black[4] = {0, 0, 0, 0};
        glLightfv(id, GL_AMBIENT, black);
        glLightfv(id, GL_DIFFUSE, l.diffuse);
        glLightfv(id, GL_SPECULAR, l.specular);
        glLightfv(id, GL_POSITION, l.position);
    }

    void WriteContent() const
    {
        std::string fault;
        for (int i = 0; i < kMaterials; ++i) {
            MaterialFileData m;
            m.ambient = {40, 30, 20};
            m.diffuse = {static_cast<uint8_t>(60 + 19 * i), static_cast<uint8_t>(200 - 13 * i), 120};
            m.specular = {80, 80, 80};
            m.shininess = 0.25f;
            m.shading = i % 3 == 0 ? 1 : 0;
            std::vector<uint8_t> bytes;
            if (!WriteMaterialFile(m, &bytes, &fault)) std::abort();
            gl_.Put("m" + std::to_string(i) + ".mat", bytes);
        }
        for (int i = 0; i < kMeshes; ++i) {
            const auto segments = static_cast<uint32_t>(6 + i);
            const MeshFileData d = Sphere(0.35f, segments, 5, "m" + std::to_string(i % kMaterials) + ".mat");
            std::vector<uint8_t> bytes;
            if (!WriteMeshFile(d, &bytes, &fault)) std::abort();
            gl_.Put("s" + std::to_string(i) + ".mesh", bytes);
        }
    }

    void BuildScene()
    {
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        scene_ = CreateScene("draw");
        currentScene = scene_;
        scene_->ambient = Color4{0.2f, 0.2f, 0.2f, 1};
        // Looking down the y axis at a grid of 50 x 40 objects that fills the
        // frame; no object reaches into the cone around the camera's up axis
        // that its visibility test leaves out.
        camera_ = static_cast<Camera*>(scene_->AddObject(kObjectTypeCamera, "cam"));
        camera_->position = Float3{0, 40, 0};
        auto* sun = static_cast<Light*>(scene_->AddObject(kObjectTypeLight, "sun"));
        sun->rotation = Quat4{0.9238795f, 0.3826834f, 0, 0};
        sun->HandleMessage(kMsgRegisterLight, MessageArgs::None());
        auto* lamp = static_cast<Light*>(scene_->AddObject(kObjectTypeLight, "lamp"));
        lamp->kind = kLightPoint;
        lamp->position = Float3{-10, 15, 5};
        lamp->diffuse = Color4{1.0f, 0.9f, 0.7f, 1};
        lamp->HandleMessage(kMsgRegisterLight, MessageArgs::None());
        for (int i = 0; i < kObjects; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "o%04d", i);
            auto* o = static_cast<MeshObject*>(scene_->AddObject(kObjectTypeMesh, name));
            const std::string mesh = "s" + std::to_string((i * 7) % kMeshes) + ".mesh";
            o->SetString(kMeshObjectMeshName, mesh.c_str());
            o->position = Float3{-20.0f + 0.8f * static_cast<float>(i % 50), 0,
                                 -15.6f + 0.8f * static_cast<float>(i / 50)};
        }
        scene_->UpdateTick();
        scene_->Activate();
        // One frame compiles the display lists.
        scene_->Render();
        glFinish();
    }

    void BuildReplay()
    {
        view_ = camera_->view;
        projection_ = camera_->ProjectionMatrix();
        rotationOnly_ = view_;
        rotationOnly_.m[12] = rotationOnly_.m[13] = rotationOnly_.m[14] = 0;
        unbounded_.Perspective(camera_->fovY, camera_->aspect, camera_->near, -1.0f);
        std::vector<MeshObject*> drawn;
        int seen = 0;
        for (uint32_t i = 0; i < scene_->objects.Count(); ++i) {
            auto* o = static_cast<SceneObject*>(scene_->objects.At(static_cast<int32_t>(i)));
            if (o->GetType() == kObjectTypeMesh && o->cameras.Find(camera_) >= 0) {
                drawn.push_back(static_cast<MeshObject*>(o));
                ++seen;
            }
        }
        if (seen != kObjects) {
            error_ = "the camera sees " + std::to_string(seen) + " of " + std::to_string(kObjects) + " objects";
            return;
        }
        // The engine's order: by texture, then by material.
        std::stable_sort(drawn.begin(), drawn.end(),
                         [](const MeshObject* a, const MeshObject* b) { return a->material < b->material; });
        for (const MeshObject* o : drawn) {
            ObjectCalls calls;
            calls.world = o->world;
            calls.list = static_cast<const IndexedMesh&>(GetMesh(o->mesh)).geometry.listName;
            calls.material = o->material;
            const Material& m = GetMaterial(o->material);
            calls.color[0] = m.diffuse.r;
            calls.color[1] = m.diffuse.g;
            calls.color[2] = m.diffuse.b;
            calls.color[3] = m.diffuse.a;
            while (calls.lights < SceneObject::kLightSlots && o->lights[calls.lights] != nullptr) {
                ++calls.lights;
            }
            objects_.push_back(calls);
        }
        // Both objects' light slots hold the two lights in the order the
        // selection gave them; the loop sends them in that order.
        const SceneObject& first = *drawn.front();
        for (int i = 0; i < SceneObject::kLightSlots && first.lights[i] != nullptr; ++i) {
            const Light& l = *first.lights[i];
            LightCalls calls;
            calls.directional = l.kind == kLightDirectional;
            calls.attenuation[0] = l.constantAttenuation;
            calls.attenuation[1] = l.linearAttenuation;
            calls.attenuation[2] = l.quadraticAttenuation;
            std::copy_n(&l.diffuse.r, 4, calls.diffuse);
            std::copy_n(&l.specular.r, 4, calls.specular);
            if (calls.directional) {
                Float3 toward{0, 1, 0};
                toward.TransformDirection(l.world);
                calls.position[0] = toward.x;
                calls.position[1] = toward.y;
                calls.position[2] = toward.z;
                calls.position[3] = 0;
            } else {
                const Float3 at = GetTranslation(l.world);
                calls.position[0] = at.x;
                calls.position[1] = at.y;
                calls.position[2] = at.z;
                calls.position[3] = 1;
            }
            lights_.push_back(calls);
        }
        for (const ObjectCalls& o : objects_) {
            if (o.lights != static_cast<int>(lights_.size()) || lights_.size() != 2) {
                error_ = "not every object has both lights";
                return;
            }
        }
        // The loop draws what the engine draws, or its figure means nothing.
        EngineFrame();
        const std::vector<uint8_t> engine = Pixels();
        ReplayFrame();
        const std::vector<uint8_t> replay = Pixels();
        size_t lit = 0, differing = 0;
        for (size_t i = 0; i < engine.size(); ++i) {
            lit += engine[i] != 0;
            differing += engine[i] != replay[i];
        }
        if (differing != 0 || lit < engine.size() / 4) {
            error_ = "the replayed frame differs from the engine's in " + std::to_string(differing) + " bytes (" +
                     std::to_string(lit) + " of " + std::to_string(engine.size()) + " bytes lit)";
        }
    }

    static std::vector<uint8_t> Pixels()
    {
        std::vector<uint8_t> rgb(3u * kWidth * kHeight);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    BenchGlWindow gl_{"draw bench", kWidth, kHeight};
    std::string error_;
    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
    Matrix44 view_{}, projection_{}, rotationOnly_{}, unbounded_{};
    std::vector<ObjectCalls> objects_;
    std::vector<LightCalls> lights_;
};

DrawFixture& Fixture()
{
    static DrawFixture fixture;
    return fixture;
}

void BM_Engine(benchmark::State& state)
{
    DrawFixture& f = Fixture();
    if (!f.Error().empty()) {
        state.SkipWithError(f.Error().c_str());
        return;
    }
    for (auto _ : state) {
        f.EngineFrame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Replay(benchmark::State& state)
{
    DrawFixture& f = Fixture();
    if (!f.Error().empty()) {
        state.SkipWithError(f.Error().c_str());
        return;
    }
    for (auto _ : state) {
        f.ReplayFrame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
