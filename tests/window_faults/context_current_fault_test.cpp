// A main context that cannot be made current, on a real display. The test
// program is linked with --wrap=SDL_GL_MakeCurrent: the platform layer's
// make-current goes through the wrapper below, which fails on request and
// otherwise hands the call to SDL.
#include "app/frame_step.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "platform/platform_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Set by a test to make the wrapper below refuse; the fixture is what clears it between tests.
std::atomic<bool> makeCurrentFails{false};

} // namespace

extern "C" int __real_SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context);

extern "C" int __wrap_SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context)
{
    // A null context still goes to SDL, so a context can be released while the fault is on.
    // SDL_SetError returns -1 and leaves the text that the death tests look for in the fatal
    // message.
    if (makeCurrentFails.load() && context != nullptr) return SDL_SetError("make-current refused by the test");
    return __real_SDL_GL_MakeCurrent(window, context);
}

namespace {

class ContextCurrentFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        KeepRenderWindowHidden(false);
    }
    void TearDown() override
    {
        // Cleared first, so that a flag left set by a test reaches neither the teardown nor the
        // next test.
        makeCurrentFails = false;
        DestroyRenderWindow();
    }
};

TEST_F(ContextCurrentFaultTest, AContextThatCannotBeMadeCurrentIsNotKept)
{
    makeCurrentFails = true;
    CreateRenderWindow(64, 48, 32, 0, "fault test", ShellKeyProc, kShellIconId, 0);
    makeCurrentFails = false;
    ASSERT_NE(RenderWindowStatus().window, nullptr);
    EXPECT_EQ(RenderWindowStatus().glContext, nullptr);
    EXPECT_FALSE(IsPlatformWindowShown(RenderWindowStatus().window)) << "a window without a picture is not shown";
}

using ContextCurrentFaultDeathTest = ContextCurrentFaultTest;

// GoogleTest runs suites whose name ends in DeathTest before the others, hence the alias of the
// fixture.
TEST_F(ContextCurrentFaultDeathTest, ThatIsFatalAtStartUpAndInTheSwitchToFullscreen)
{
    // The threadsafe style starts the test program anew for each death statement instead of only
    // forking a process that already has video running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            makeCurrentFails = true;
            CreateRenderWindow(64, 48, 32, 0, "fault test", ShellKeyProc, kShellIconId, 0);
            RequireRenderWindow();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "Cannot open the render window with an OpenGL context: make-current refused");
    // Here the first make-current must succeed, so the fault is set only afterwards. Exit code 2
    // means no context came up and 0 that the switch was not fatal; both fail the test.
    EXPECT_EXIT(
        {
            CreateRenderWindow(64, 48, 32, 0, "fault test", ShellKeyProc, kShellIconId, 0);
            if (RenderWindowStatus().glContext == nullptr) std::_Exit(2);
            makeCurrentFails = true;
            SwitchToFullscreen();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "Cannot open the render window with an OpenGL context: make-current refused");
}

} // namespace
