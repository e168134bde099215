// The start-up sequence and the shutdown that undoes it.
#include "app/startup.h"

#include "app/app_settings.h"
#include "app/archive_location.h"
#include "app/clock.h"
#include "app/demo_scripts.h"
#include "app/frame_step.h"
#include "app/loading.h"
#include "app/music.h"
#include "app/render_target.h"
#include "app/render_window.h"
#include "app/setup_dialog.h"
#include "app/shell_engine.h"
#include "kel/kel_base.h"
#include "platform/platform_window.h"
#include "platform/quit_signals.h"
#include "platform/window_messages.h"
#include "rpk/rpk.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kWindowTitle = "YAT' tolvex";

// An empty path from FindDemoArchive is not an error: a note goes to standard error and the demo
// runs on loose files. An archive that was found but has a problem is fatal.
void OpenArchive()
{
    const std::string archive = FindDemoArchive();
    if (archive.empty()) {
        std::fprintf(stderr, "tolvex: no %s in the working folder, beside the program or in %s; reading loose files\n",
                     kArchiveName, InstalledDataFolder().c_str());
        return;
    }
    // The library leaves out what it cannot serve without a word; the demo
    // cannot play from a part of its archive.
    if (const std::string problem = ArchiveProblem(archive); !problem.empty()) FatalError(problem);
    AddResFile(archive.c_str());
}

void OpenRenderWindow(const SetupChoices& choices)
{
    if (!InitVideo()) FatalError(std::string("Cannot start the video driver: ") + LastPlatformError());
    CreateRenderWindow(choices.modeWidth, choices.modeHeight, choices.modeBits, choices.wantFullscreen, kWindowTitle,
                       ShellKeyProc, kShellIconId, choices.modeRefresh);
    RequireRenderWindow();
}

// Runs after playback and also after an aborted load, so music may never have been started here.
// ShellFatalError leaves through std::exit and does not pass through this function.
void Shutdown()
{
    SetPictureContrast(false);
    StopAudio();
    // Unused after inline loading; the loader thread deletes its own.
    DeleteLoaderContext();
    DestroyRenderWindow();
    QuitMessageQueue();
}

} // namespace

int RunDemo()
{
    if (!HasDisplayServer()) {
        std::fprintf(stderr, "tolvex: no display to show the demo on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }
    // A signal while the dialog is open is a quit as well.
    InstallQuitSignals();
    SetupChoices choices;
    const int32_t dialog = RunSetupDialog(&choices);
    // Nothing has been started yet, so both exits can skip Shutdown: a dialog that could not be
    // shown gives status 1, a quit gives 0.
    if (dialog < 0) return 1;
    if (dialog != 0) return 0;

    // Comes before the first step that may call FatalError, which ends in the installed shell.
    InstallShellEngine(ShellOptions{});
    OpenArchive();
    StartTimer();
    OpenRenderWindow(choices);
    CreateLoaderContext();
    // Needs the window made by OpenRenderWindow, whose handle it reads.
    SetAudioWindow(RenderWindowStatus().window);
    StartAudio(choices.sampleRate);

    RunLoadingScript();
    // The timeline stays inactive while content loads and is switched on only once loading has
    // finished without an abort.
    SetTimelineActive(0);
    ResetTimeline();
    if (choices.addContrast != 0) SetPictureContrast(true);
    if (choices.altLoading != 0) {
        LoadContentInline();
    } else {
        LoadContentThreaded();
    }
    FinishLoading();

    // An aborted load skips playback but still reaches Shutdown, and the status is 0 as for any
    // other quit.
    if (appSettings.loadAborted == 0) {
        SetTimelineActive(1);
        SetClock(0, false);
        if (choices.sampleRate != 0) {
            const MusicLoad music = LoadMusic(kMusicName);
            // Music that fails to load does not stop the demo: the reason is printed and the main
            // loop runs all the same.
            if (music != MusicLoad::kLoaded) {
                std::fprintf(stderr, "tolvex: %s\n", SilentMusicText(kMusicName, music).c_str());
            }
            PlayMusic();
        }
        RunMainLoop();
    }
    Shutdown();
    return 0;
}
