// The frame step and the timeline.
#include "app/frame_step.h"

#include "app/app_settings.h"
#include "app/clock.h"
#include "app/music.h"
#include "app/render_window.h"
#include "platform/window_messages.h"

#include "kel/kel_base.h"

#include <GL/gl.h>

#include <algorithm>

int32_t sceneSwitched = 1;

namespace {

// The picture on screen must be drawn again (see RequestRedraw). The first
// frame has no picture yet.
bool redrawWanted = true;

// While the clock is stopped nothing changes by itself: the wait is long,
// bounded only so that a quit signal raised on another thread is seen.
constexpr int32_t kStoppedWaitMs = 50;
constexpr int64_t kTickMicroseconds = 1000000 / kTicksPerSecond;

// currentScene = the first scene of `head`'s list holding t; a scene picked
// without a camera is fatal.
void SelectWithCamera(int32_t t, Scene* head)
{
    SelectSceneAt(t, head);
    if (currentScene != nullptr && currentScene->camera == nullptr) {
        FatalError("no camera in scene: \"" + currentScene->name + "\"");
    }
}

bool Holds(const Scene& scene, int32_t t)
{
    return scene.start <= t && t <= scene.end;
}

// n updates of currentScene, read anew before each (an update may end it),
// then its render.
void AdvanceCurrent(int32_t n, FrameDraw draw)
{
    for (int32_t i = 0; i < n; ++i) {
        if (currentScene != nullptr) currentScene->UpdateTick();
    }
    if (currentScene != nullptr && draw == FrameDraw::kRender) currentScene->Render();
}

} // namespace

void RequestRedraw()
{
    redrawWanted = true;
}

void ResetTimeline()
{
    // A new timeline starts from a picture of its own.
    RequestRedraw();
    currentScene = nullptr;
    // The frame step renders what this picks without selecting again, so
    // the camera is checked here as well.
    SelectWithCamera(GetClock(), mainScenes);
    StartClock();
}

void SetTimelineActive(int32_t flag)
{
    appSettings.timelineActive = flag;
}

int32_t PumpOneMessage()
{
    WindowMessage message;
    if (!PeekWindowMessage(&message)) return 0;
    if (message.kind == MessageKind::kQuit) return 1;
    RenderWindowProc(RenderWindowStatus().window, message);
    return 0;
}

int32_t AdvanceTimeline(FrameDraw draw, int32_t* updatesRun)
{
    if (updatesRun != nullptr) *updatesRun = 0;
    const int32_t t = GetClock();
    Scene* s = currentScene;
    if (s != nullptr && Holds(*s, t)) {
        // stays current
    } else if (s != nullptr && s->loop != 0) {
        SetClock(s->start, false);
        StartClock();
    } else if (appSettings.timelineActive != 0) {
        SelectWithCamera(t, mainScenes);
        sceneSwitched = 1;
    }
    if (currentScene == nullptr) return 0;

    s = currentScene;
    appSettings.lastFrameTime = sceneSwitched != 0 ? s->start : s->time;
    s->time = GetClock();
    s->localTime = s->time - s->start;
    int32_t n = s->time - appSettings.lastFrameTime;
    if (n < 0) n = 1;
    if (sceneSwitched != 0 && n == 0) n = 1;
    sceneSwitched = 0;
    if (updatesRun != nullptr) *updatesRun = n;

    // No update: the same state, the same picture as the one on screen.
    const bool unchanged = draw == FrameDraw::kRenderChanges && n == 0 && !redrawWanted;
    if (draw == FrameDraw::kRenderChanges) {
        draw = unchanged ? FrameDraw::kSkip : FrameDraw::kRender;
        redrawWanted = false;
    }

    AdvanceCurrent(n, draw);

    Scene* main = currentScene;
    currentScene = currentOverlay;
    // An update may have taken the main scene away; its time then picks nothing.
    if (main != nullptr) {
        if (appSettings.timelineActive != 0 && (currentOverlay == nullptr || !Holds(*currentOverlay, main->time))) {
            SelectWithCamera(main->time, overlayScenes);
        }
        currentOverlay = currentScene;
        if (currentOverlay != nullptr) {
            currentOverlay->time = main->time;
            currentOverlay->localTime = main->time - currentOverlay->start;
            AdvanceCurrent(n, draw);
        }
    }
    currentScene = main;
    return unchanged ? 0 : 1;
}

int32_t FrameStep()
{
    if (PumpOneMessage() != 0) return 1;
    if (AdvanceTimeline(FrameDraw::kRenderChanges) != 0) {
        PresentFrame();
    } else if (redrawWanted && currentScene == nullptr) {
        // No scene to draw (after the last one): the last picture, which the
        // render target still holds, is shown again.
        redrawWanted = false;
        PresentFrame();
    }
    return 0;
}

void WaitForNextFrame(int32_t atMostMs)
{
    if (redrawWanted || atMostMs <= 0) return;
    if (IsClockRunning() == 0) {
        WaitForWindowMessage(std::min(kStoppedWaitMs, atMostMs));
        return;
    }
    // Until the next tick: what is left of the one the clock is in.
    const int64_t within = ClockMicroseconds() % kTickMicroseconds;
    WaitForWindowMessage(std::min(static_cast<int32_t>((kTickMicroseconds - within + 999) / 1000), atMostMs));
}

void RunMainLoop()
{
    ResetTimeline();
    while (FrameStep() == 0) WaitForNextFrame();
}

int32_t ShellKeyProc(PlatformWindow*, const WindowMessage& message)
{
    if (message.kind != MessageKind::kKeyDown) return 0;
    if (message.key == kKeyEscape) {
        PostQuitMessage();
    } else if (message.key == kKeySpace) {
        // Clock and music pause and resume together.
        if (IsClockRunning() != 0) {
            PauseClock();
        } else {
            StartClock();
        }
        if (IsMusicPlaying()) {
            PauseMusic();
        } else {
            ResumeMusic();
        }
    }
    return 0;
}
