#include "capture_run.h"

#include "app_settings.h"
#include "clock.h"
#include "demo_scripts.h"
#include "frame_step.h"
#include "kel_base.h"
#include "kelscript.h"
#include "prime_scene.h"
#include "script_commands.h"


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
