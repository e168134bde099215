/*
 * Runs the scripts and plays the timeline at ticks handed in by the caller. For each tick
 * PlayTimeline sets the clock, advances and renders, then presents what was drawn.
 */
#include "capture_run.h"

#include "app/app.h"
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"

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

void BeginTimeline()
{
    currentScene = nullptr;
    currentOverlay = nullptr;
    sceneSwitched = 1;
    SetTimelineActive(1);
}

bool AdvanceTimelineTo(int32_t tick, FrameDraw draw)
{
    // The tool is the clock: no timer runs, the value is set per frame.
    WriteClock(tick);
    StartClock();
    return AdvanceTimeline(draw) != 0;
}

void PlayTimeline(FrameTicks ticks, const BeforePresent& beforePresent)
{
    BeginTimeline();
    int32_t t = 0;
    while (ticks.Next(&t)) {
        const bool drawn = AdvanceTimelineTo(t, FrameDraw::kRender);
        // Called before PresentFrame, while the frame is not yet presented, and also for ticks
        // where nothing was drawn.
        if (beforePresent) beforePresent(t, drawn);
        if (drawn) PresentFrame();
    }
}
