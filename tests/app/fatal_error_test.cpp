/*
 * Checks what the installed shell does for the engine: a fatal error ends the process with its
 * text on standard error, and the window size and clock reach the engine through GetEngineShell.
 */
#include "app/clock.h"
#include "app/render_window.h"
#include "app/shell_engine.h"

#include "kel/kel_base.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FatalErrorDeathTest, EndsWithStatusOneAndTheTextOnStandardError)
{
    // Without a display the box cannot be shown; the end must be the same.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            InstallShellEngine(ShellOptions{.messageBox = true});
            FatalError("object \"ship\" not found");
        },
        ::testing::ExitedWithCode(1), "object \"ship\" not found");
}

TEST(ShellEngineTest, GivesTheEngineTheWindowSizeAndTheClock)
{
    InstallShellEngine(ShellOptions{.messageBox = false});
    SetPictureSize(800, 600);
    WriteClock(1234);
    EXPECT_EQ(GetEngineShell().WindowWidth(), 800);
    EXPECT_EQ(GetEngineShell().WindowHeight(), 600);
    EXPECT_EQ(GetEngineShell().GetClock(), 1234);
    // The picture size and the clock outlive the test, so both go back to zero.
    SetPictureSize(0, 0);
    WriteClock(0);
}

} // namespace
