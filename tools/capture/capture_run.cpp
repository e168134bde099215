#include "capture_run.h"

#include "app_settings.h"
#include "clock.h"
#include "frame_step.h"
#include "kel_base.h"
#include "kelscript.h"
#include "loading.h"
#include "prime_scene.h"
#include "render_window.h"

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

void PlayTimeline(FrameTicks ticks, const BeforePresent& beforePresent)
{
    currentScene = nullptr;
    currentOverlay = nullptr;
    sceneSwitched = 1;
    SetTimelineActive(1);
    int32_t t = 0;
    while (ticks.Next(&t)) {
        // The tool is the clock: no timer runs, the value is set per frame.
        appSettings.clock = t;
        StartClock();
        const bool drawn = AdvanceTimeline(FrameDraw::kRender) != 0;
        if (beforePresent) beforePresent(t, drawn);
        if (drawn) PresentFrame();
    }
}
