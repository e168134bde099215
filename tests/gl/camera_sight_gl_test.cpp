// What a camera shows, in pixels: objects that move under a camera that
// stays put, and objects in view that the up-cone test alone would skip.
//
// Frames are drawn as the frame step draws them: the scene is activated
// (cleared) once, then every frame is updates followed by Render, which
// clears only the depth. A large sky square behind everything repaints the
// frame, so a place an object left shows the sky again.
#include "kel/objects/mesh_object.h"
#include "mesh_gl_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A square of half-size `half` in the XZ plane, facing +Y (the camera at
// the origin looks along -Y), in one colour.
MeshFileData Square(float half, uint8_t r, uint8_t g, uint8_t b)
{
    MeshFileData d;
    d.vertices = {{-half, 0, half}, {half, 0, half}, {half, 0, -half}, {-half, 0, -half}};
    d.corners = {{0, 0}, {1, 0}, {2, 0}, {0, 0}, {2, 0}, {3, 0}};
    d.color[0] = r;
    d.color[1] = g;
    d.color[2] = b;
    d.boxMin = {-half, 0, -half};
    d.boxMax = {half, 0, half};
    return d;
}

using Rgb = std::array<int, 3>;
constexpr Rgb kSky{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

class CameraSightGlTest : public MeshFilesGlTest {
protected:
    void SetUp() override
    {
        MeshFilesGlTest::SetUp();
        Put("sky.mesh", Square(25, 0, 0, 255));
        Put("red.mesh", Square(0.5f, 255, 0, 0));
        Put("green.mesh", Square(0.6f, 0, 255, 0));
        Put("large.mesh", Square(3, 255, 0, 0));
    }
    void TearDown() override
    {
        currentScene = nullptr;
        MeshFilesGlTest::TearDown();
    }

    // A scene whose camera sits at the origin, still, with a viewport of
    // width x height pixels, and the sky 40 units ahead.
    Scene* MakeScene(int width, int height)
    {
        Scene* scene = CreateScene("s");
        auto* k = static_cast<Camera*>(scene->AddObject(kObjectTypeCamera, "cam"));
        k->viewportWidth = width;
        k->viewportHeight = height;
        k->aspect = static_cast<float>(width) / static_cast<float>(height);
        AddSquare(scene, "sky", "sky.mesh", {0, -40, 0});
        currentScene = scene;
        return scene;
    }
    static MeshObject* AddSquare(Scene* scene, const char* name, const char* mesh, Float3 at)
    {
        auto* object = static_cast<MeshObject*>(scene->AddObject(kObjectTypeMesh, name));
        object->SetString(kMeshObjectMeshName, mesh);
        object->SetInt(kIntLit, 0);
        object->position = at;
        return object;
    }
    static void AddController(SceneObject* object, uint32_t slot, int32_t type, const Words& keys)
    {
        ASSERT_TRUE(
            object->HandleMessage(kMsgCreateController, Words().Int(static_cast<int32_t>(slot)).Int(type).Args()));
        ASSERT_TRUE(
            object->HandleMessage(kMsgLoadController, Words().Int(static_cast<int32_t>(slot)).Append(keys).Args()));
    }
    // Updates up to local time `last` (one tick each), then draws.
    static void PlayTo(Scene* scene, int32_t last)
    {
        for (; scene->localTime < last; ++scene->localTime) {
            scene->UpdateTick();
        }
        scene->UpdateTick();
        scene->Render();
    }
    static Rgb Pixel(int x, int y)
    {
        std::array<GLubyte, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }
};

// Window pixels of a point 5 units ahead in a 64 x 64 viewport with fovY
// pi/4: 32 / (5 tan(pi/8)) = 15.45 pixels per unit, +X right, -Z up.
int Column(float x)
{
    return static_cast<int>(std::floor(32 + 15.45f * x));
}
int Row(float z)
{
    return static_cast<int>(std::floor(32 - 15.45f * z));
}

TEST_F(CameraSightGlTest, ObjectsMovingUnderAStillCameraAreDrawnWhereTheyAre)
{
    Scene* scene = MakeScene(64, 64);
    // Red slides from x = -1.2 to 1.2 below the centre; green, above it,
    // turns by 45 degrees about the view axis, from a square to a diamond.
    MeshObject* red = AddSquare(scene, "red", "red.mesh", {-1.2f, -5, 1});
    AddController(red, kSlotPosition, 4,
                  Words().Int(2).Int(0).Float(-1.2f).Float(-5).Float(1).Int(100).Float(1.2f).Float(-5).Float(1));
    MeshObject* green = AddSquare(scene, "green", "green.mesh", {0, -5, -1});
    const float half = std::sin(std::numbers::pi_v<float> / 8), w = std::cos(std::numbers::pi_v<float> / 8);
    AddController(
        green, kSlotRotation, 5,
        Words().Int(2).Int(0).Float(1).Float(0).Float(0).Float(0).Int(100).Float(w).Float(0).Float(half).Float(0));

    scene->localTime = 0;
    scene->Activate();
    PlayTo(scene, 0);
    EXPECT_EQ(Pixel(Column(-1.2f), Row(1)), kRed);
    EXPECT_EQ(Pixel(Column(1.2f), Row(1)), kSky);
    // Inside the square's corner (0.45, 0.45 from its centre), outside the
    // diamond's edge (|x| + |z| = 0.85).
    EXPECT_EQ(Pixel(Column(0.45f), Row(-1 + 0.45f)), kGreen);
    EXPECT_EQ(Pixel(Column(0.75f), Row(-1)), kSky);

    PlayTo(scene, 100);
    EXPECT_EQ(scene->camera->dirty, 0);
    EXPECT_EQ(Pixel(Column(1.2f), Row(1)), kRed) << "at the new place";
    EXPECT_EQ(Pixel(Column(-1.2f), Row(1)), kSky) << "the sky where it was";
    EXPECT_EQ(Pixel(Column(0.45f), Row(-1 + 0.45f)), kSky) << "the square's corner is gone";
    EXPECT_EQ(Pixel(Column(0.75f), Row(-1)), kGreen) << "the diamond's tip";
    EXPECT_EQ(Pixel(Column(0), Row(-1)), kGreen);
}

TEST_F(CameraSightGlTest, ALargeSquareHighInThePictureAndASmallOneAtItsCentreAreBothDrawn)
{
    // A 64 x 48 viewport: aspect 4/3, so the up cone reaches pi/4 * 4/3 =
    // 1.047 rad from -Z. The large square, centred 3.5 above the axis 10
    // ahead with radius 4.24, reaches within 1.234 - 0.381 = 0.853 of -Z.
    Scene* scene = MakeScene(64, 48);
    AddSquare(scene, "large", "large.mesh", {0, -10, -3.5f});
    AddSquare(scene, "small", "green.mesh", {0, -10, 0});
    scene->localTime = 0;
    scene->Activate();
    PlayTo(scene, 0);
    // 10 ahead, 24 / (10 tan(pi/8)) = 5.79 pixels per unit.
    EXPECT_EQ(Pixel(32, 24 + static_cast<int>(5.79f * 2.5f)), kRed) << "the large square, 2.5 up";
    EXPECT_EQ(Pixel(32, 24), kGreen) << "the small square at the centre";
    EXPECT_EQ(Pixel(32, 24 - static_cast<int>(5.79f * 2.0f)), kSky);
}

} // namespace
