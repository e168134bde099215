// How often the frame loop draws and how often it looks at the queue, on a
// real context. The test program is linked with --wrap for SDL's buffer swap
// and event pump: the platform layer's calls go through the counters below
// and on to SDL.
#include "app/app_settings.h"
#include "app/clock.h"
#include "app/frame_step.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "platform/platform_window.h"
#include "platform/window_messages.h"

#include "kel/kel_base.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> swaps{0};
std::atomic<int> pumps{0};

} // namespace

extern "C" void __real_SDL_GL_SwapWindow(SDL_Window* window);
extern "C" void __wrap_SDL_GL_SwapWindow(SDL_Window* window)
{
    ++swaps;
    __real_SDL_GL_SwapWindow(window);
}

extern "C" void __real_SDL_PumpEvents();
extern "C" void __wrap_SDL_PumpEvents()
{
    ++pumps;
    __real_SDL_PumpEvents();
}

namespace {

class FramePacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        KeepRenderWindowHidden(true);
        CreateRenderWindow(64, 48, 32, 0, "pacing", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
        ResetScenes();
        WriteClock(0);
        PauseClock();
        appSettings.timelineActive = 1;
        sceneSwitched = 1;
        WindowMessage stale;
        while (PeekWindowMessage(&stale)) {
        }
    }
    void TearDown() override
    {
        ResetScenes();
        DestroyRenderWindow();
        KeepRenderWindowHidden(false);
        appSettings.timelineActive = 0;
    }
    static void Make(const char* name, int32_t start, int32_t end)
    {
        Scene* scene = CreateScene(name);
        scene->start = start;
        scene->end = end;
        scene->AddObject(kObjectTypeCamera, "cam");
    }
    // RunMainLoop for `ms`, then a quit from another thread; the frame
    // steps it took (one look at the queue each), and in `elapsedMs` how
    // long it ran (a busy machine may wake the quitter late).
    static int StepsOfMainLoopFor(int ms, int* elapsedMs)
    {
        std::thread quitter([ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            PostQuitMessage();
        });
        const int before = pumps;
        const auto start = std::chrono::steady_clock::now();
        RunMainLoop();
        *elapsedMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        quitter.join();
        return pumps - before;
    }
};

// Frames are drawn when the clock has moved on (or a redraw is asked for),
// not again for a state already on screen.
TEST_F(FramePacingTest, AFrameIsDrawnOnlyWhenThePictureCanChange)
{
    Make("scene", 0, 1000);
    WriteClock(10);
    ResetTimeline();
    PauseClock();
    swaps = 0;
    ASSERT_EQ(FrameStep(), 0);
    EXPECT_EQ(swaps, 1) << "the first frame of a timeline";

    struct Step {
        const char* what;
        int32_t clockStep; // added to the clock before the frame steps
        bool running;
        bool redraw;
        int frames, swapsAfter;
    };
    const Step steps[] = {
        {"paused: the same state", 0, false, false, 50, 0},
        {"running, still in the same tick", 0, true, false, 50, 0},
        {"the next tick", 1, true, false, 1, 1},
        {"the window exposed while paused", 0, false, true, 5, 1},
        {"a jump of ten ticks, then the same tick", 10, true, false, 20, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        WriteClock(GetClock() + s.clockStep);
        if (s.running) {
            StartClock(); // no timer: the clock stays
        } else {
            PauseClock();
        }
        if (s.redraw) RenderWindowProc(RenderWindowStatus().window, {MessageKind::kRedraw, 0});
        swaps = 0;
        for (int i = 0; i < s.frames; ++i) ASSERT_EQ(FrameStep(), 0);
        EXPECT_EQ(swaps, s.swapsAfter);
    }
}

// The loop sleeps between frames: after the last scene (the clock runs on,
// no scene holds it) about one frame step a tick, while paused one each
// 50 ms. A loop that polls takes tens of thousands in the same time; the
// bounds allow three a tick, for a late timer thread that catches up and
// for waits that end just before the tick they waited for.
constexpr int kStepsPerTick = 3;

TEST_F(FramePacingTest, TheMainLoopWaitsInsteadOfPolling)
{
    Make("scene", 0, 100);
    StartTimer();
    WriteClock(500);
    int elapsed = 0;
    const int afterTheEnd = StepsOfMainLoopFor(400, &elapsed); // the loop starts the clock
    EXPECT_EQ(currentScene, nullptr);
    EXPECT_LE(afterTheEnd, (elapsed / 5 + 1) * kStepsPerTick)
        << "frame steps in " << elapsed << " ms after the last scene";

    WriteClock(50);
    std::atomic<int> pumpsAtPause{0};
    std::atomic<int64_t> pausedAt{0};
    std::thread pauser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // What Space does, from the queue's side: the clock stops.
        PauseClock();
        pumpsAtPause = pumps.load();
        pausedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    const int total = StepsOfMainLoopFor(450, &elapsed);
    const auto end = std::chrono::steady_clock::now().time_since_epoch().count();
    pauser.join();
    EXPECT_EQ(IsClockRunning(), 0);
    const int pausedMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::duration(end - pausedAt.load()))
                                              .count());
    const int paused = pumps - pumpsAtPause;
    EXPECT_LT(paused, total);
    EXPECT_LE(paused, (pausedMs / 50 + 2) * kStepsPerTick) << "frame steps in " << pausedMs << " ms paused";
    StopTimer();
}

} // namespace
