// Particle emitters in the render passes: an emitter emits when it is drawn
// for a camera that sees it, and draws its surface only when asked to.
#include "mesh_gl_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A square of half-size 2 in the xz plane facing +y, in white.
MeshFileData Square()
{
    MeshFileData d;
    d.vertices = {Float3{-2, 0, -2}, Float3{2, 0, -2}, Float3{2, 0, 2}, Float3{-2, 0, 2}};
    d.corners = {{0, 0}, {3, 3}, {2, 2}, {0, 0}, {2, 2}, {1, 1}};
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    d.boxMin = Float3{-2, 0, -2};
    d.boxMax = Float3{2, 0, 2};
    return d;
}

class EmitterGlTest : public MeshFilesGlTest {
protected:
    void SetUp() override
    {
        MeshFilesGlTest::SetUp();
        ResetSharedRandom();
        Put("square.mesh", Square());
        scene_ = CreateScene("s");
        // Looking down from (0, 10, 0) on a 64 x 64 picture; its up is -z.
        auto* cam = static_cast<Camera*>(scene_->AddObject(kObjectTypeCamera, "cam"));
        cam->SetInt(kCameraViewportWidth, 64);
        cam->SetInt(kCameraViewportHeight, 64);
        cam->SetFloat(kCameraAspect, 1);
        cam->position = Float3{0, 10, 0};
        seen_ = AddEmitter("seen", Float3{0, 0, 0});
        // Straight along the camera's up axis: outside the picture and
        // inside the cone the camera leaves out.
        unseen_ = AddEmitter("unseen", Float3{0, 10, -50});
        scene_->Activate();
    }

    ParticleEmitter* AddEmitter(const char* name, Float3 at)
    {
        auto* e = static_cast<ParticleEmitter*>(scene_->AddObject(kObjectTypeEmitter, name));
        e->SetString(kMeshObjectMeshName, "square.mesh");
        e->SetString(kEmitterParticleMesh, "square.mesh");
        e->SetInt(kIntLit, 0);
        e->SetInt(kIntColor, 0xFF00FF00u); // opaque green
        e->SetFloat(kEmitterSpeed, 0);
        e->SetFloat(kEmitterSpeedSpread, 0);
        e->position = at;
        return e;
    }

    int ParticleCount() const
    {
        int n = 0;
        for (const SceneObject* o = scene_->root; o != nullptr; o = o->nextSibling) {
            n += o->transient != 0 ? 1 : 0;
        }
        return n;
    }

    void Frame()
    {
        ++scene_->time;
        scene_->localTime = scene_->time;
        scene_->UpdateTick();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene_->Render();
    }

    static std::array<uint8_t, 4> Centre()
    {
        std::array<uint8_t, 4> p{};
        glReadBuffer(GL_BACK);
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    Scene* scene_ = nullptr;
    ParticleEmitter* seen_ = nullptr;
    ParticleEmitter* unseen_ = nullptr;
};

TEST_F(EmitterGlTest, OnlyAnEmitterTheCameraSeesEmits)
{
    Frame();
    ASSERT_GE(seen_->cameras.Find(scene_->camera), 0);
    ASSERT_LT(unseen_->cameras.Find(scene_->camera), 0);
    EXPECT_EQ(ParticleCount(), 1) << "one from the emitter in sight";
    const SceneObject* particle = scene_->root;
    while (particle->transient == 0) {
        particle = particle->nextSibling;
    }
    EXPECT_LT(std::abs(particle->position.x), 2.0f);
    EXPECT_LT(std::abs(particle->position.z), 2.0f);
    Frame();
    EXPECT_EQ(ParticleCount(), 2);
    // Hidden, the emitter in sight emits no more.
    seen_->HandleMessage(kMsgHide, MessageArgs::None());
    Frame();
    EXPECT_EQ(ParticleCount(), 2);
}

TEST_F(EmitterGlTest, TheSurfaceIsDrawnOnlyWhenNotHidden)
{
    // The particles are squares too: no particle mesh, so only the surface.
    seen_->SetString(kEmitterParticleMesh, nullptr);
    Frame();
    EXPECT_EQ(Centre()[1], 0) << "hidden by default";
    seen_->SetInt(kEmitterMeshHidden, 0);
    Frame();
    EXPECT_EQ(Centre()[1], 255);
    EXPECT_EQ(Centre()[0], 0);
}

} // namespace
