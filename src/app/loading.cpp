// The loading phase: the loading script, the content scripts on a loader
// thread or inline, and the hand-over of a loader's fatal error.
#include "app/loading.h"

#include "app/app_settings.h"
#include "app/clock.h"
#include "app/demo_scripts.h"
#include "app/frame_step.h"
#include "app/prime_scene.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "kelscript/script_commands.h"
#include "platform/platform_window.h"
#include "platform/window_messages.h"

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr float kMakerStep = 16.0f;

enum LoaderState : int32_t { kRunning, kFinished, kFailed };

// The loader thread and what it shares with the main thread. Made once and
// never destroyed: the process may end (exit) while the thread still waits
// after a fatal error.
struct Loader {
    std::thread thread;
    std::atomic<int32_t> state{kFinished};
    std::atomic<bool> stopping{false};
    // Steps of the maker that the loader counted and the main thread has
    // not carried out yet.
    std::atomic<int32_t> makerSteps{0};
    // Written by the loader before it stores kFailed, read after.
    std::string fatalText;
};

Loader* loader = nullptr;
thread_local bool onLoaderThread = false;
// The loading scene, and its maker for the main thread's steps (looked up
// before the loader starts: a search writes the object list's own state,
// and the loader searches it too).
Scene* loadingScene = nullptr;
SceneObject* loadingMaker = nullptr;

bool Threaded()
{
    return loader != nullptr && loader->state.load(std::memory_order_acquire) == kRunning;
}

bool OnLoaderThread()
{
    return onLoaderThread;
}

// The loader thread's end on a fatal error: the text goes to the main
// thread, which reports it (the loading loop); this thread waits for the
// process to end, since nothing here may run on meanwhile.
[[noreturn]] void HandToMainThread(const std::string& text)
{
    loader->fatalText = text;
    loader->state.store(kFailed, std::memory_order_release);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// After each script: SelectScene, SelectObject (fatal when the maker is
// missing) and the step. The loader only counts the step: while it runs, the
// loading scene belongs to the drawing thread, whose emitters add and remove
// particles in its object table, so the loader neither searches that table
// nor moves its cursor.
void StepMaker()
{
    if (OnLoaderThread()) {
        loader->makerSteps.fetch_add(1, std::memory_order_release);
        return;
    }
    kelscript::SelectScene(kLoadingSceneName);
    kelscript::SelectObject("maker");
    kelscript::MoveObject(kMakerStep, 0, 0);
}

// The loader's counted steps, carried out on the main thread.
void CatchUpMaker()
{
    int32_t steps = loader->makerSteps.exchange(0, std::memory_order_acquire);
    if (steps == 0) return;
    if (loadingMaker == nullptr) {
        // SelectObject's fatal error for a loading scene without its maker.
        if (loadingScene != nullptr) loadingScene->FindObject("maker");
        return;
    }
    for (; steps > 0; --steps) kelscript::MoveObjectBy(*loadingMaker, kMakerStep, 0, 0);
}

// Whether the user quit: the loader's stop flag on the loader thread, the
// pump's finding on the main thread.
bool LoadStopped()
{
    if (OnLoaderThread()) return loader->stopping.load(std::memory_order_acquire);
    return appSettings.loadAborted != 0;
}

// A script cut short by a quit is left as it is: nothing more of the load
// runs, so no later script meets what the cut one never made.
bool LoadOne(const char* script)
{
    RunScript(script);
    if (LoadStopped()) return false;
    PrimeTargetScene();
    StepMaker();
    return true;
}

// The messages still waiting once the load is over came while it ran: a
// quit among them (or one that they post, as Escape does) was asked for
// during the load.
bool QuitWaitingAfterLoad()
{
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        if (message.kind == MessageKind::kQuit) return true;
        RenderWindowProc(RenderWindowStatus().window, message);
    }
    return false;
}

void LoaderThread()
{
    // Without its context current every GL call of the load goes nowhere
    // (no texture, no list), and gluScaleImage reads back pixel-store modes
    // that no context answers, then scales from wherever they point. Such a
    // load ends as a fatal error instead (a context that could not be made
    // at start-up, a display server that went away).
    //
    // The loader never draws, so it needs no surface: under EGL (Wayland,
    // SDL's offscreen driver) the window's surface cannot be current in two
    // threads at once, and the context is made current without one.
    if (RenderWindowStatus().loaderContext == nullptr) {
        HandToMainThread("The loader thread has no GL context: it could not be created");
    }
    if (!MakeCurrent(RenderWindowStatus().dc, RenderWindowStatus().loaderContext) &&
        !MakeCurrent(nullptr, RenderWindowStatus().loaderContext)) {
        HandToMainThread(std::string("The loader thread's GL context cannot be made current: ") + LastPlatformError());
    }
    LoadContent();
    // What this context made is complete before the main context uses it.
    glFinish();
    ReleaseCurrentContext();
    DeleteLoaderContext();
    loader->state.store(kFinished, std::memory_order_release);
}

// The loader's fatal error, reported on the main thread.
void ReportLoaderFatal()
{
    ShellFatalError(loader->fatalText);
}

} // namespace

void RunLoadingScript()
{
    RunScript(kLoadingScript);
    loadingScene = targetScene;
    if (targetScene != nullptr) targetScene->loop = 1;
    PrimeTargetScene();
    RebuildMeshLists();
}

void LoadContent()
{
    addToOverlays = 0;
    for (const char* script : kContentScripts) {
        if (!LoadOne(script)) return;
    }
    addToOverlays = 1;
    for (const char* script : kOverlayScripts) {
        if (!LoadOne(script)) return;
    }
}

bool PumpTurnDue(int32_t* counter)
{
    if (*counter > 10) {
        *counter = 0;
        return true;
    }
    ++*counter;
    return false;
}

int32_t LoadingPump()
{
    if (!PumpTurnDue(&appSettings.pumpCounter) || FrameStep() == 0) return 0;
    appSettings.loadAborted = 1;
    return 1;
}

void LoadContentThreaded()
{
    if (loader == nullptr) loader = new Loader;
    loader->stopping.store(false);
    loader->makerSteps.store(0);
    loader->state.store(kRunning, std::memory_order_release);
    loadingMaker = nullptr;
    if (loadingScene != nullptr) {
        const int32_t index = loadingScene->objects.Find("maker");
        if (index >= 0) loadingMaker = static_cast<SceneObject*>(loadingScene->objects.At(index));
    }
    HoldTimelineEnd(true);
    HoldFullscreenSwitch(true);
    loader->thread = std::thread([] {
        onLoaderThread = true;
        LoaderThread();
    });
    appSettings.loadAborted = 0;
    for (;;) {
        const int32_t state = loader->state.load(std::memory_order_acquire);
        if (state == kFailed) ReportLoaderFatal();
        CatchUpMaker();
        if (FrameStep() != 0 && appSettings.loadAborted == 0) {
            // The loader ends between two instructions; until it has, the
            // loading scene goes on being shown.
            appSettings.loadAborted = 1;
            loader->stopping.store(true, std::memory_order_release);
            RequestScriptStop(true);
        }
        if (state == kFinished) break;
        WaitForNextFrame();
    }
    loader->thread.join();
    CatchUpMaker();
    if (appSettings.loadAborted == 0 && QuitWaitingAfterLoad()) appSettings.loadAborted = 1;
    RequestScriptStop(false);
    HoldTimelineEnd(false);
    // A maximise asked for during a load that was quit is dropped with it.
    if (appSettings.loadAborted == 0) HoldFullscreenSwitch(false);
}

void LoadContentInline(int32_t (*poll)())
{
    appSettings.pumpCounter = 0;
    appSettings.loadAborted = 0;
    SetScriptPoll(poll);
    LoadContent();
    SetScriptPoll(nullptr);
    if (appSettings.loadAborted == 0 && QuitWaitingAfterLoad()) appSettings.loadAborted = 1;
}

void FinishLoading()
{
    DeleteScene(kLoadingSceneName);
    loadingScene = nullptr;
    loadingMaker = nullptr;
    RebuildMeshLists();
}

void HandOverFatalError(const std::string& text)
{
    if (OnLoaderThread()) HandToMainThread(text);
    if (!Threaded()) return;
    loader->stopping.store(true, std::memory_order_release);
    RequestScriptStop(true);
    // Finished or failed: either way it touches nothing any more.
    while (loader->state.load(std::memory_order_acquire) == kRunning) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
