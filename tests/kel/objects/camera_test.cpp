// Camera: parameters, projection and view matrices, aiming at a target and
// the visibility test.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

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

// The viewing cone of a camera with fovY pi/4 and aspect 4/3: the picture's
// corner lies at tan(pi/8) * sqrt(1 + (4/3)^2) = 0.41421 * 5/3 = 0.69036 from
// the view axis, so the cone's half-angle is atan(0.69036) = 0.60440. The
// up-cone test alone (limit pi/4 * 4/3 = 1.04720 around -Z) holds when the
// angle from -Z minus atan(r / d) is at least 1.04720.
struct ConeCase {
    const char* what;
    Float3 toward; // from the camera, in its own frame: x right, -y ahead, -z up
    float radius;
    bool seen;
};

TEST_F(CameraTest, IsSeenByAlsoHoldsForSpheresReachingIntoTheViewingCone)
{
    // Centres at 10 units, theta above the view axis: (0, -cos, -sin) * 10.
    // From -Z that is pi/2 - theta, so up to theta = 0.5236 - atan(r / 10)
    // the up-cone test holds on its own.
    auto above = [](float theta) { return Float3{0, -10 * std::cos(theta), -10 * std::sin(theta)}; };
    const ConeCase cases[] = {
        // theta 0.59: up cone 0.9808 < 1.0472 fails; 0.59 < 0.6044 inside.
        {"point just inside the cone above the picture", above(0.59f), 0, true},
        // theta 0.70: 0.8708 fails; 0.70 > 0.6044 outside.
        {"point just outside the cone", above(0.70f), 0, false},
        // theta 0.70, r 1: 0.70 - asin(0.1) = 0.5998 < 0.6044.
        {"sphere outside whose edge reaches in", above(0.70f), 1, true},
        // theta 0.72, r 1: 0.6198 > 0.6044; up cone 0.8708 - 0.0997 fails.
        {"sphere just short of the cone", above(0.72f), 1, false},
        // Toward the corner, (0.3, -1, -0.61): 1.20917 long, 0.5966 from -Y
        // (inside), 1.0419 from -Z (the up cone fails).
        {"point just inside the upper right corner", Scale(Float3{0.3f, -1, -0.61f}, 10), 0, true},
        // (0.3, -1, -0.65): 0.6201 from -Y (outside), 1.0141 from -Z.
        {"point just outside the upper right corner", Scale(Float3{0.3f, -1, -0.65f}, 10), 0, false},
        // (0, -10, -3), r 4: 0.2915 from -Y; from -Z 1.2793 - atan(4 / 10.44)
        // = 0.9135 fails.
        {"large sphere high in the picture", {0, -10, -3}, 4, true},
        // Behind: pi from -Y; pi/2 - 0.0997 from -Z holds.
        {"behind the camera, kept by the up cone", {0, 10, 0}, 1, true},
        // Behind and above: 2.034 from -Y, 0.4636 from -Z.
        {"behind and above, neither", {0, 5, -10}, 1, false},
        {"straight ahead", {0, -10, 0}, 1, true},
    };
    // The same cases for a camera at (5, 0, 0) turned by pi/2 about Z, which
    // looks along +X with -Z up: `toward` (x, y, z) becomes (-y, x, z).
    const Quat4 turned{std::cos(std::numbers::pi_v<float> / 4), 0, 0, std::sin(std::numbers::pi_v<float> / 4)};
    const Float3 at{5, 0, 0};
    for (bool moved : {false, true}) {
        Camera k;
        k.aspect = 4.0f / 3.0f;
        Place(k, moved ? at : Float3{0, 0, 0});
        if (moved) {
            k.world = ComposeTRS(at, Float3{1, 1, 1}, turned);
        }
        for (const ConeCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (moved ? ", turned camera" : ""));
            SceneObject o;
            const Float3 offset = moved ? Float3{-c.toward.y, c.toward.x, c.toward.z} : c.toward;
            Place(o, Float3{k.bounds.worldCenter.x + offset.x, offset.y, offset.z}, c.radius);
            EXPECT_EQ(Camera::IsSeenBy(o, k), c.seen);
        }
    }
}

TEST_F(CameraTest, VisibilityIsRecomputedWhileTheCameraIsDirtyAndVisible)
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

    // A hidden camera keeps the sets of its last recomputation, and an object
    // that moves meanwhile loses it.
    k->visible = 0;
    k->dirty = 1;
    hidden->position = Float3{0, -10, 1};
    hidden->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(hidden->cameras.Count(), 0u);
    EXPECT_EQ(seen->cameras.Count(), 1u);
}

TEST_F(CameraTest, ObjectsMovingUnderAStillCameraAreTestedAgain)
{
    Scene* scene = CreateScene("s");
    auto* still = static_cast<Camera*>(scene->AddObject(2, "still"));
    SceneObject* leaving = scene->AddObject(0, "leaving");
    SceneObject* arriving = scene->AddObject(0, "arriving");
    SceneObject* resting = scene->AddObject(0, "resting");
    leaving->position = Float3{0, -10, 0};
    arriving->position = Float3{0, 0, -10};
    resting->position = Float3{1, -10, 0};
    scene->UpdateTick();
    ASSERT_EQ(leaving->cameras.Count(), 1u);
    ASSERT_EQ(arriving->cameras.Count(), 0u);

    // The camera stays where it is; two objects swap places.
    leaving->position = Float3{0, 0, -10};
    leaving->dirty = 1;
    arriving->position = Float3{0, -10, 0};
    arriving->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(still->dirty, 0);
    EXPECT_EQ(leaving->cameras.Count(), 0u);
    EXPECT_EQ(arriving->cameras.Find(still), 0);
    EXPECT_EQ(resting->cameras.Find(still), 0);
    EXPECT_EQ(scene->visibleCount, 2);

    // A second camera that moves in the same tick recomputes for itself; the
    // still one tests the moved object on its own, and the sets are what a
    // recomputation by both would give.
    auto* mover = static_cast<Camera*>(scene->AddObject(2, "mover"));
    scene->UpdateTick();
    arriving->position = Float3{0, -12, 0};
    arriving->dirty = 1;
    mover->position = Float3{0, 0, 1};
    mover->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(arriving->cameras.Count(), 2u);
    EXPECT_GE(arriving->cameras.Find(still), 0);
    EXPECT_GE(arriving->cameras.Find(mover), 0);
    for (SceneObject* o : {leaving, arriving, resting}) {
        SCOPED_TRACE(o->GetName());
        const uint32_t before = o->cameras.Count();
        scene->UpdateVisibility(still);
        scene->UpdateVisibility(mover);
        EXPECT_EQ(o->cameras.Count(), before);
    }

    // A hidden still camera tests nothing.
    still->visible = 0;
    resting->position = Float3{2, -10, 0};
    resting->dirty = 1;
    scene->UpdateTick();
    EXPECT_EQ(resting->cameras.Find(still), -1);
    EXPECT_GE(resting->cameras.Find(mover), 0);
}

} // namespace
