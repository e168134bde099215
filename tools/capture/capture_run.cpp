#include "capture_run.h"

#include "app_settings.h"
#include "clock.h"
#include "frame_step.h"
#include "kel_base.h"
#include "kelscript.h"
#include "loading.h"
#include "prime_scene.h"
#include "render_window.h"

#include <algorithm>

void RunCaptureScripts(const std::vector<std::string>& scripts)
{
    addToOverlays = 0;
    if (!scripts.empty()) {
        for (const std::string& script : scripts) {
            RunScript(script.c_str());
            PrimeTargetScene();
        }
        return;
    }
    RunLoadingScript();
    LoadContent();
    FinishLoading();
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
