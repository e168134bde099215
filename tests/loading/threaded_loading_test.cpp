// Threaded loading of the sample archive on a real context: what it builds,
// a quit while the loader runs, and a fatal error on the loader thread.
// Built once more under ThreadSanitizer by ./do test (build-tsan/), where
// any data race between the loader and the main thread fails the run.
#include "app/app_settings.h"
#include "app/clock.h"
#include "app/demo_scripts.h"
#include "app/frame_step.h"
#include "app/loading.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "platform/platform_window.h"
#include "platform/window_messages.h"
#include "rpk/rpk.h"
#include "sample_archive.h"
#include "temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Names(const Scene* head)
{
    std::vector<std::string> names;
    for (const Scene* s = head; s != nullptr; s = s->next) names.push_back(s->name);
    return names;
}

class ThreadedLoadingTest : public ::testing::Test {
protected:
    // The sample archive with ballast meshes of `ballast` segments, read
    // from its folder; a hidden window with both contexts; the loading
    // scene shown as start-up shows it.
    void Start(int ballast, const std::string& without = "")
    {
        const std::string out = dir_.Path("demo");
        ASSERT_TRUE(MakeSampleArchive(out, "", ballast));
        if (!without.empty()) {
            ASSERT_TRUE(RemoveFromSampleArchive(out, without));
        }
        std::filesystem::current_path(out);
        ASSERT_EQ(AddResFile((std::filesystem::path(out) / "tolvex.rpk").c_str()), 1);

        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        KeepRenderWindowHidden(true);
        CreateRenderWindow(64, 48, 32, 0, "loading", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
        ASSERT_TRUE(CreateLoaderContext());
        ResetScenes();
        WriteClock(0);
        sceneSwitched = 1;
        RunLoadingScript();
        SetTimelineActive(0);
        ResetTimeline();
        ASSERT_NE(currentScene, nullptr);
        ASSERT_EQ(currentScene->name, kLoadingSceneName);
        maker_ = currentScene->FindObject("maker");
    }

    void TearDown() override
    {
        ResetScenes();
        DestroyRenderWindow();
        KeepRenderWindowHidden(false);
        appSettings.timelineActive = 0;
        std::filesystem::current_path(dir_.Root().parent_path());
    }

    TempDir dir_;
    SceneObject* maker_ = nullptr;
};

TEST_F(ThreadedLoadingTest, BuildsEveryScriptsScenesWhileTheLoadingSceneIsShown)
{
    // Ballast big enough that the main thread draws many frames meanwhile.
    Start(64);
    const float makerStart = maker_->position.x;
    LoadContentThreaded();
    EXPECT_EQ(appSettings.loadAborted, 0);
    EXPECT_EQ(RenderWindowStatus().loaderContext, nullptr) << "the loader deletes its own context";
    EXPECT_EQ(maker_->position.x, makerStart + 160) << "16 units after each of the ten scripts";
    EXPECT_EQ(currentScene->name, kLoadingSceneName) << "the loading scene stays current while loading";
    // Its emitter made particles on this thread while the loader ran.
    int particles = 0;
    for (const SceneObject* o = currentScene->root; o != nullptr; o = o->nextSibling) particles += o->transient;
    EXPECT_GT(particles, 0);

    FinishLoading();
    EXPECT_EQ(Names(mainScenes), (std::vector<std::string>{"scene_a", "scene_b", "scene_c", "scene_d", "scene_e"}));
    EXPECT_EQ(Names(overlayScenes),
              (std::vector<std::string>{"overlay_a", "overlay_b", "overlay_c", "overlay_d", "overlay_e"}));
    // Every script's scene was primed: its time at its start.
    for (const Scene* s = mainScenes; s != nullptr; s = s->next) EXPECT_EQ(s->time, s->start) << s->name;
    EXPECT_EQ(currentScene, nullptr) << "the deleted loading scene is no longer current";
}

TEST_F(ThreadedLoadingTest, AQuitStopsTheLoaderBetweenInstructionsAndIsRemembered)
{
    // Ballast that takes a while per script, so the quit comes early.
    Start(300);
    PostQuitMessage();
    LoadContentThreaded();
    EXPECT_EQ(appSettings.loadAborted, 1);
    // The scripts that did run ran whole and in order.
    std::vector<std::string> built = Names(mainScenes->next);
    const std::vector<std::string> all = {"scene_a", "scene_b", "scene_c", "scene_d", "scene_e"};
    ASSERT_LE(built.size(), all.size());
    EXPECT_TRUE(std::equal(built.begin(), built.end(), all.begin()));
    EXPECT_LT(built.size() + Names(overlayScenes).size(), 10u) << "the loader went on after the quit";

    // A later load starts afresh.
    FinishLoading();
    EXPECT_EQ(FindScene(kLoadingSceneName), nullptr);
}

// Escape taken by the loading loop's last frame step, once the loader has
// ended, only posts the quit: it still waits when the load is over, and was
// asked for during the load all the same. The Space before it holds that
// frame step back until the small load has surely ended.
int32_t HoldOnSpace(PlatformWindow* window, const WindowMessage& message)
{
    if (message.kind == MessageKind::kKeyDown && message.key == kKeySpace) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return 0;
    }
    return ShellKeyProc(window, message);
}

void PushKey(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST_F(ThreadedLoadingTest, AnEscapeTakenAsTheLoaderEndsIsAQuitDuringTheLoad)
{
    Start(4);
    WindowMessage stale;
    while (PeekWindowMessage(&stale)) {
    }
    SetUserWindowProc(HoldOnSpace);
    PushKey(SDLK_SPACE);
    PushKey(SDLK_ESCAPE);
    LoadContentThreaded();
    SetUserWindowProc(ShellKeyProc);
    EXPECT_EQ(Names(overlayScenes).size(), 5u) << "the load ran to its end";
    EXPECT_EQ(appSettings.loadAborted, 1) << "the quit that Escape posted was not counted";
    FinishLoading();
}

using ThreadedLoadingDeathTest = ThreadedLoadingTest;

std::thread::id testThread;

// Runs on the thread that ends the process.
void SayWhichThreadExits()
{
    std::fprintf(stderr, "%s\n",
                 std::this_thread::get_id() == testThread ? "exit on the main thread" : "exit elsewhere");
}

TEST_F(ThreadedLoadingDeathTest, AFatalErrorOnTheLoaderThreadEndsTheProgramFromTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testThread = std::this_thread::get_id();
            std::atexit(SayWhichThreadExits);
            Start(4, "tolvex_c.TSB");
            LoadContentThreaded();
        },
        ::testing::ExitedWithCode(1),
        "Error opening script file \\.\\\\tolvex_c\\.TSB\n(.|\n)*exit on the main thread");
}

// A loader without its context current would run every GL call of the load
// with no context (no texture, no list; gluScaleImage scales from pixel-store
// modes nobody answered). One whose context could not be made at start-up
// (or cannot be made current) ends the program from the main thread instead.
TEST_F(ThreadedLoadingDeathTest, ALoaderWithoutItsContextEndsTheProgramBeforeLoading)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testThread = std::this_thread::get_id();
            std::atexit(SayWhichThreadExits);
            Start(4);
            DeleteLoaderContext();
            LoadContentThreaded();
            std::fprintf(stderr, "the load went on\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "The loader thread has no GL context(.|\n)*exit on the main thread");
}

// Under EGL (SDL's offscreen driver here, Wayland elsewhere) the window's
// surface is current on the main thread, so the loader's context cannot be
// made current on it too: the loader takes its context without a surface
// and loads as on X.
TEST_F(ThreadedLoadingDeathTest, UnderEglTheLoaderLoadsWithoutASurface)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            Start(4);
            const float makerStart = maker_->position.x;
            LoadContentThreaded();
            const float moved = maker_->position.x - makerStart;
            FinishLoading();
            std::fprintf(stderr, "%s: maker moved %g, %zu scenes\n", VideoDriverName(), static_cast<double>(moved),
                         Names(mainScenes).size());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "offscreen: maker moved 160, 5 scenes");
}

} // namespace
