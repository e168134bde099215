#include "capture_run.h"

#include "app_settings.h"
#include "clock.h"
#include "demo_scripts.h"
#include "frame_step.h"
#include "kel_base.h"
#include "kelscript.h"
#include "prime_scene.h"
#include "script_commands.h"

#include <algorithm>

namespace {

void RunAndPrime(const char* script)
{
    RunScript(script);
    PrimeTargetScene();
}

// A content script of the demo: run and primed, then the loading scene's
// progress object moved on, which leaves the loading scene the target (a
// later script that adds objects without creating a scene adds them there).
void RunContentScript(const char* script)
{
    RunAndPrime(script);
    kelscript::SelectScene(kLoadingSceneName);
    kelscript::SelectObject("maker");
    kelscript::MoveObject(16, 0, 0);
}

} // namespace

void RunCaptureScripts(const std::vector<std::string>& scripts)
{
    addToOverlays = 0;
    if (!scripts.empty()) {
        for (const std::string& script : scripts) RunAndPrime(script.c_str());
        return;
    }
    RunScript(kLoadingScript);
    if (targetScene != nullptr) targetScene->loop = 1;
    PrimeTargetScene();
    for (const char* script : kContentScripts) RunContentScript(script);
    addToOverlays = 1;
    for (const char* script : kOverlayScripts) RunContentScript(script);
    DeleteScene(kLoadingSceneName);
}

std::vector<int32_t> FrameTicks(int32_t tick, int32_t fps)
{
    std::vector<int32_t> ticks;
    for (int64_t frame = 0;; ++frame) {
        const int64_t t = frame * kTicksPerSecond / fps;
        if (t >= tick) break;
        ticks.push_back(static_cast<int32_t>(t));
    }
    ticks.push_back(tick);
    return ticks;
}

std::vector<int32_t> StillTicks(const std::vector<int32_t>& requested, int32_t fps)
{
    std::vector<int32_t> ticks;
    if (requested.empty()) return ticks;
    const int32_t last = *std::max_element(requested.begin(), requested.end());
    ticks = FrameTicks(last, fps);
    ticks.insert(ticks.end(), requested.begin(), requested.end());
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

void PlayTimeline(const std::vector<int32_t>& ticks, const BeforePresent& beforePresent)
{
    currentScene = nullptr;
    currentOverlay = nullptr;
    sceneSwitched = 1;
    SetTimelineActive(1);
    for (const int32_t t : ticks) {
        // The tool is the clock: no timer runs, the value is set per frame.
        appSettings.clock = t;
        StartClock();
        const bool drawn = AdvanceTimeline(FrameDraw::kRender) != 0;
        if (beforePresent) beforePresent(t, drawn);
        if (drawn) PresentFrame();
    }
}

void PlayTimelineTo(int32_t tick, int32_t fps)
{
    PlayTimeline(FrameTicks(tick, fps));
}
