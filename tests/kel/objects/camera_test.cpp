// Camera: parameters, projection and view matrices, aiming at a target and
// the visibility test.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using CameraTest = EngineTest;

TEST_F(CameraTest, ParametersAndDefaultsFromTheWindow)
{
    Camera k;
    EXPECT_EQ(k.GetType(), 2);
    EXPECT_FLOAT_EQ(k.aspect, 1.3333334f);
    EXPECT_EQ(k.viewportWidth, 640);
    EXPECT_EQ(k.viewportHeight, 480);
    k.SetFloat(kCameraFovY, 1.0f);
    k.SetFloat(kCameraAspect, 2.0f);
    k.SetFloat(kCameraNear, 0.25f);
    k.SetFloat(kCameraFar, 50.0f);
    k.SetInt(kCameraUseTarget, 1);
    k.SetInt(kCameraViewportWidth, 320);
    k.SetInt(kCameraViewportHeight, 100);
    EXPECT_EQ(k.GetFloat(kCameraFovY), 1.0f);
    EXPECT_EQ(k.GetFloat(kCameraAspect), 2.0f);
    EXPECT_EQ(k.GetFloat(kCameraNear), 0.25f);
    EXPECT_EQ(k.GetFloat(kCameraFar), 50.0f);
    EXPECT_EQ(k.GetFloat(99), 0.0f);
    EXPECT_EQ(k.GetInt(kCameraUseTarget), 1);
    EXPECT_EQ(k.GetInt(kCameraViewportWidth), 320);
    EXPECT_EQ(k.GetInt(kCameraViewportHeight), 100);
    k.HandleMessage(kMsgAspectFromViewport, MessageArgs::None());
    EXPECT_FLOAT_EQ(k.aspect, 3.2f);
    // Base codes pass through.
    k.SetInt(kIntLit, 1);
    EXPECT_EQ(k.GetInt(kIntLit), 1);

    Camera copy;
    k.clearColor = Color4{0.1f, 0.2f, 0.3f, 0.4f};
    copy.CopySettings(k);
    EXPECT_EQ(copy.fovY, 1.0f);
    EXPECT_EQ(copy.aspect, k.aspect);
    EXPECT_EQ(copy.near, 0.25f);
    EXPECT_EQ(copy.far, 50.0f);
    EXPECT_EQ(copy.clearColor.b, 0.3f);
    EXPECT_EQ(copy.viewportWidth, 320);
    EXPECT_EQ(copy.viewportHeight, 100);
    EXPECT_EQ(copy.useTarget, 0);
}

TEST_F(CameraTest, ProjectionAt640x480)
{
    Camera k;
    const Matrix44 p = k.ProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[5], 2.4142137f);
    EXPECT_FLOAT_EQ(p.m[0], 1.8106602f);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);
}

TEST_F(CameraTest, ViewLooksAlongMinusYWithMinusZUp)
{
    Camera k;
    const Matrix44 v = k.BuildView();
    // Third row: backward is +Y.
    EXPECT_NEAR(v.m[2], 0.0f, 1e-6f);
    EXPECT_NEAR(v.m[6], 1.0f, 1e-6f);
    EXPECT_NEAR(v.m[10], 0.0f, 1e-6f);
    // Second row: up is -Z.
    EXPECT_NEAR(v.m[9], -1.0f, 1e-6f);

    // Moved away, it still looks along its own -Y.
    k.world = FromTranslation(Float3{3, 4, 5});
    const Matrix44 moved = k.BuildView();
    EXPECT_NEAR(moved.m[6], 1.0f, 1e-6f);
    Float3 eye{3, 4, 5};
    eye.TransformPoint(moved);
    EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-5f);
}

TEST_F(CameraTest, AimsAtItsTargetAndLooksUpANewName)
{
    Scene* scene = CreateScene("s");
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    SceneObject* east = scene->AddObject(0, "east");
    SceneObject* north = scene->AddObject(0, "north");
    east->world = FromTranslation(Float3{10, 0, 0});
    north->world = FromTranslation(Float3{0, 10, 0});
    k->SetInt(kCameraUseTarget, 1);
    k->SetString(kCameraTargetName, "east");
    Matrix44 v = k->BuildView();
    EXPECT_EQ(k->target, east);
    // Backward is -X: third row (-1, 0, 0).
    EXPECT_NEAR(v.m[2], -1.0f, 1e-6f);
    EXPECT_NEAR(v.m[10], 0.0f, 1e-6f);
    k->SetString(kCameraTargetName, "north");
    EXPECT_EQ(k->target, nullptr);
    v = k->BuildView();
    EXPECT_EQ(k->target, north);
    EXPECT_NEAR(v.m[6], -1.0f, 1e-6f);
    // Removing the target forgets it; the name is looked up again.
    scene->RemoveObject(north);
    EXPECT_EQ(k->target, nullptr);
    EXPECT_EXIT(k->BuildView(), ::testing::ExitedWithCode(1), "object north not found");
}

struct SeenCase {
    const char* what;
    float aspect;
    Float3 at;
    float radius;
    bool seen;
};

TEST_F(CameraTest, IsSeenByKeepsAllButSpheresInsideTheLimitAroundMinusZ)
{
    const float angle = 0.9f; // between pi/4 and pi/4 * 4/3
    const Float3 tilted{10 * std::sin(angle), 0, -10 * std::cos(angle)};
    const SeenCase cases[] = {
        {"straight along -Z", 1.3333334f, {0, 0, -10}, 1, false},
        {"behind, along +Z", 1.3333334f, {0, 0, 10}, 1, true},
        {"sideways", 1.3333334f, {10, 0, 0}, 1, true},
        {"in front along -Y", 1.3333334f, {0, -10, 0}, 1, true},
        {"sphere holds the camera", 1.3333334f, {0, 0, -10}, 20, true},
        {"0.9 rad off with the wide limit", 1.3333334f, tilted, 0.1f, false},
        {"0.9 rad off with aspect 0.75: limit pi/4", 0.75f, tilted, 0.1f, true},
        {"0.9 rad off, sphere reaching into the limit", 0.75f, tilted, 3.0f, false},
    };
    Camera k;
    Place(k, {0, 0, 0});
    for (const SeenCase& c : cases) {
        SCOPED_TRACE(c.what);
        k.aspect = c.aspect;
        SceneObject o;
        Place(o, c.at, c.radius);
        EXPECT_EQ(Camera::IsSeenBy(o, k), c.seen);
    }
    // Only cameras see.
    SceneObject notACamera;
    SceneObject o;
    Place(o, {0, 0, 10}, 1);
    EXPECT_FALSE(Camera::IsSeenBy(o, notACamera));
}

TEST_F(CameraTest, VisibilityIsRecomputedOnlyWhileTheCameraIsDirtyAndVisible)
{
    Scene* scene = CreateScene("s");
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    SceneObject* seen = scene->AddObject(0, "seen");
    SceneObject* hidden = scene->AddObject(0, "above");
    seen->position = Float3{0, -10, 0};
    hidden->position = Float3{0, 0, -10};
    scene->UpdateTick();
    EXPECT_EQ(seen->cameras.Find(k), 0);
    EXPECT_EQ(hidden->cameras.Find(k), -1);
    EXPECT_EQ(scene->visibleCount, 1);

    // A moved object loses its cameras until the next recomputation.
    seen->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(seen->cameras.Count(), 0u);

    // A hidden camera keeps the sets of its last recomputation.
    k->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(seen->cameras.Count(), 1u);
    k->visible = 0;
    k->dirty = 1;
    hidden->position = Float3{0, 10, 0};
    hidden->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(hidden->cameras.Count(), 0u);
    EXPECT_EQ(seen->cameras.Count(), 1u);
}

} // namespace
