// The frame step on a real context: what it draws.
#include "app/app.h"
#include "platform/platform_window.h"

#include "kel/kel_base.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Pixel = std::array<int, 3>;

class FrameStepGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        KeepRenderWindowHidden(true);
        CreateRenderWindow(64, 48, 32, 0, "frames", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
        ResetScenes();
        WriteClock(0);
        PauseClock();
        appSettings.timelineActive = 1;
        sceneSwitched = 1;
    }
    void TearDown() override
    {
        ResetScenes();
        DestroyRenderWindow();
        KeepRenderWindowHidden(false);
        appSettings.timelineActive = 0;
    }
    // A scene [start, end] whose camera clears to `color`.
    static Scene* Make(const char* name, int32_t start, int32_t end, bool overlay, Color4 color)
    {
        addToOverlays = overlay ? 1 : 0;
        Scene* scene = CreateScene(name);
        addToOverlays = 0;
        scene->start = start;
        scene->end = end;
        scene->AddObject(kObjectTypeCamera, "cam");
        scene->camera->clearColor = color;
        return scene;
    }
    // The pixel at the centre of the picture the frame step draws into.
    static Pixel Drawn()
    {
        std::vector<uint8_t> rgb(64 * 48 * 3);
        ReadPicturePixels(64, 48, rgb.data());
        const size_t at = (24 * 64 + 32) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

TEST_F(FrameStepGlTest, ASelectedSceneIsDrawn)
{
    Make("blue", 0, 1000, false, {0, 0, 1, 1});
    WriteClock(10);
    EXPECT_EQ(AdvanceTimeline(FrameDraw::kRender), 1);
    EXPECT_EQ(Drawn(), (Pixel{0, 0, 255}));
    PresentFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameStepGlTest, TheFrameThatSelectsAnOverlayShowsTheOverlayAlone)
{
    Make("blue", 0, 1000, false, {0, 0, 1, 1});
    Make("green", 0, 1000, true, {0, 1, 0, 1});
    WriteClock(10);
    EXPECT_EQ(AdvanceTimeline(FrameDraw::kRender), 1);
    EXPECT_EQ(Drawn(), (Pixel{0, 255, 0}));
    // Later frames draw the overlay over the main image without clearing:
    // what the main scene leaves in the colour buffer stays.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    WriteClock(20);
    EXPECT_EQ(AdvanceTimeline(FrameDraw::kRender), 1);
    EXPECT_EQ(Drawn(), (Pixel{255, 0, 0}));
}

TEST_F(FrameStepGlTest, NoSceneAtTheClockDrawsNothing)
{
    Make("blue", 0, 100, false, {0, 0, 1, 1});
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    WriteClock(200);
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(currentScene, nullptr);
    EXPECT_EQ(Drawn(), (Pixel{255, 0, 0}));
}

} // namespace
