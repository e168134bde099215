#include "app/play_mode.h"

#include "app/clock.h"
#include "app/frame_step.h"
#include "app/music.h"
#include "app/play_keys.h"
#include "app/play_load.h"
#include "app/play_options.h"
#include "app/play_overlay.h"
#include "app/play_watch.h"
#include "app/render_target.h"
#include "app/render_window.h"
#include "kel/kel_base.h"
#include "platform/platform_window.h"
#include "platform/quit_signals.h"
#include "platform/window_messages.h"
#include "rpk/rpk.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int32_t kAudioRate = 44100;

struct PlayState {
    PlayOptions options;
    OverlayState overlay;
    bool atEnd = false;
};

PlayState play;

void Report(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    play.overlay.error = text;
}

// The scene at the clock after a load or a seek: picked now, so that its
// first frame runs one update at the clock (a new pick would run every tick
// from the scene's start).
void PickAtClock()
{
    const int32_t t = GetClock();
    currentScene = nullptr;
    currentOverlay = nullptr;
    SelectSceneAt(t, mainScenes);
    sceneSwitched = 1;
    if (currentScene != nullptr && t > currentScene->start) {
        currentScene->time = t - 1;
        sceneSwitched = 0;
    }
}

// Clock and music to `tick`, running if the clock ran (or held at the end).
void SeekTo(int32_t tick)
{
    const bool running = IsClockRunning() != 0 || play.atEnd;
    SetClock(tick, false);
    play.atEnd = false;
    SeekMusic(GetClock());
    if (running) {
        StartClock();
        if (!IsMusicPlaying()) ResumeMusic();
    }
}

std::vector<int32_t> MainSceneStarts()
{
    std::vector<int32_t> starts;
    for (const Scene* s = mainScenes; s != nullptr; s = s->next) starts.push_back(s->start);
    return starts;
}

int32_t PlayKeyProc(PlatformWindow* window, const WindowMessage& message)
{
    if (message.kind != MessageKind::kKeyDown) return 0;
    if (message.key == kKeyF1) {
        play.overlay.infoShown = !play.overlay.infoShown;
        return 0;
    }
    if (message.key == kKeyEscape || message.key == kKeySpace) return ShellKeyProc(window, message);
    const int32_t start = currentScene != nullptr ? currentScene->start : -1;
    const int32_t target = SeekTarget(message.key, message.shift, GetClock(), play.options.from, start,
                                      MainSceneStarts());
    if (target != kNoSeek) {
        const int32_t before = GetClock();
        SeekTo(target);
        // Said on standard error as well, for a maker watching the terminal.
        const int32_t after = GetClock();
        std::fprintf(stderr, "tolvex: from tick %d to %d (%.2f s)", before, after,
                     static_cast<double>(after) / kTicksPerSecond);
        const MusicState& music = MusicStatus();
        if (music.musicHandle != 0 || music.streamHandle != 0) {
            std::fprintf(stderr, ", music at %.3f s",
                         static_cast<double>(MusicPosition()) / std::max(music.audioRate, 1));
        }
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    return 0;
}

// The end of the timeline: hold there, or start again from --from.
void HoldOrLoopAtEnd()
{
    if (mainScenes == nullptr) return;
    const int32_t end = LastMainSceneEnd();
    if (GetClock() < end) {
        play.atEnd = false;
        return;
    }
    if (play.options.loop) {
        std::fprintf(stderr, "tolvex: end of the timeline at tick %d: again from %d\n", end, play.options.from);
        std::fflush(stderr);
        SeekTo(play.options.from);
        PickAtClock();
        return;
    }
    PauseClock();
    if (GetClock() > end) SetClock(end, false);
    if (!play.atEnd) {
        PauseMusic();
        std::fprintf(stderr, "tolvex: end of the timeline at tick %d: the picture holds\n", end);
        std::fflush(stderr);
    }
    play.atEnd = true;
}

double MillisecondsSince(PlayTime start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A reload, and the time from the save being seen to its first frame on
// screen (said once that frame is presented).
struct PendingReport {
    bool waiting = false;
    PlayTime seen;
    double loadMs = 0;
};
PendingReport reloadReport;

void Reload(PlayLoader& loader, PlayTime seen)
{
    std::string error;
    const PlayTime start = std::chrono::steady_clock::now();
    if (loader.Load(&error)) {
        play.overlay.error.clear();
        reloadReport = {true, seen, MillisecondsSince(start)};
    } else {
        Report(error);
    }
    PickAtClock();
    RequestRedraw();
}

// Frames per second over the last second or so.
class FrameRate {
public:
    double Frame(PlayTime now)
    {
        ++frames_;
        const double seconds = std::chrono::duration<double>(now - since_).count();
        if (seconds >= 0.5) {
            fps_ = frames_ / seconds;
            frames_ = 0;
            since_ = now;
        }
        return fps_;
    }
    double Fps() const { return fps_; }

private:
    PlayTime since_ = std::chrono::steady_clock::now();
    int32_t frames_ = 0;
    double fps_ = 0;
};

// The overlay as it would be drawn now, and whether it differs from the one
// on screen (the picture must then be drawn again: the overlay is drawn over
// it in the render target).
bool OverlayChanged(double fps)
{
    static std::vector<std::string> shownLines;
    static std::string shownError;
    play.overlay.tick = GetClock();
    play.overlay.mainScene = currentScene != nullptr ? currentScene->name : "";
    play.overlay.overlayScene = currentOverlay != nullptr && currentScene != nullptr ? currentOverlay->name : "";
    play.overlay.paused = IsClockRunning() == 0;
    play.overlay.atEnd = play.atEnd;
    play.overlay.fps = fps;
    std::vector<std::string> lines = OverlayInfoLines(play.overlay);
    if (lines == shownLines && play.overlay.error == shownError) return false;
    shownLines = std::move(lines);
    shownError = play.overlay.error;
    return true;
}

// One frame, drawn and presented only when the picture can differ from the
// one on screen: the clock moved a tick, a load or a seek, the overlay.
void DrawFrame(FrameRate& rate)
{
    const bool overlayChanged = OverlayChanged(rate.Fps());
    if (overlayChanged) RequestRedraw();
    bool drawn = false;
    try {
        drawn = AdvanceTimeline(FrameDraw::kRenderChanges) != 0;
    } catch (const ContentError& refused) {
        Report(refused.text);
        RequestRedraw();
        return;
    }
    // Without a scene (nothing loaded yet) the overlay is shown over black.
    if (!drawn && currentScene == nullptr && (overlayChanged || reloadReport.waiting)) {
        glViewport(0, 0, RenderWindowStatus().width, RenderWindowStatus().height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawn = true;
    }
    if (!drawn) return;
    // The overlay shows the clock the scenes were drawn at.
    OverlayChanged(rate.Fps());
    DrawPlayOverlay(play.overlay, RenderWindowStatus().width, RenderWindowStatus().height);
    PresentFrame();
    const PlayTime now = std::chrono::steady_clock::now();
    rate.Frame(now);
    if (reloadReport.waiting) {
        reloadReport.waiting = false;
        std::fprintf(stderr, "tolvex: reloaded in %.1f ms, on screen %.1f ms after the save was seen\n",
                     reloadReport.loadMs, std::chrono::duration<double, std::milli>(now - reloadReport.seen).count());
        std::fflush(stderr);
    }
}

std::string WindowTitle(const std::vector<std::string>& scripts)
{
    std::string title = "tolvex: ";
    for (size_t i = 0; i < scripts.size(); ++i) {
        title += (i > 0 ? ", " : "") + std::filesystem::path(scripts[i]).filename().string();
    }
    return title;
}

int Fail(const std::string& text, int status)
{
    std::fprintf(stderr, "tolvex: %s\n", text.c_str());
    return status;
}

} // namespace

int RunPlayMode(int argc, const char* const* argv)
{
    std::string error;
    if (!ParsePlayOptions(argc, argv, &play.options, &error)) {
        std::fprintf(stderr, "tolvex: %s\n%s", error.c_str(), kPlayUsage);
        return 2;
    }
    const PlayOptions& options = play.options;
    if (options.help) {
        std::fputs(kPlayUsage, stdout);
        return 0;
    }
    if (!HasDisplayServer()) {
        return Fail("no display to play on (neither DISPLAY nor WAYLAND_DISPLAY is set)", 1);
    }

    // Paths from where the program was started, before it enters --dir.
    std::error_code fsError;
    std::vector<std::string> paths;
    std::set<std::string> folders;
    for (const std::string& script : options.scripts) {
        const std::filesystem::path absolute = std::filesystem::absolute(script, fsError);
        paths.push_back(absolute.string());
        folders.insert(absolute.parent_path().lexically_normal().string());
    }
    std::string syncPath;
    if (!options.sync.empty()) {
        const std::filesystem::path absolute = std::filesystem::absolute(options.sync, fsError);
        syncPath = absolute.lexically_normal().string();
        folders.insert(absolute.parent_path().lexically_normal().string());
    }
    const std::filesystem::path dir = std::filesystem::absolute(options.dir, fsError);
    const std::string archive = options.archive.empty() ? std::string()
                                                        : std::filesystem::absolute(options.archive, fsError).string();
    std::filesystem::current_path(dir, fsError);
    if (fsError) return Fail("cannot enter \"" + options.dir + "\": " + fsError.message(), 1);
    folders.insert(std::filesystem::current_path().lexically_normal().string());
    if (!archive.empty() && AddResFile(archive.c_str()) != 1) {
        return Fail("cannot open the archive \"" + options.archive + "\"", 1);
    }

    InstallPlayShell();
    InstallQuitSignals();
    StartTimer();
    if (!InitVideo()) return Fail(std::string("cannot start the video driver: ") + LastPlatformError(), 1);
    const std::string title = WindowTitle(options.scripts);
    CreateRenderWindow(options.width, options.height, 32, options.fullscreen ? 1 : 0, title.c_str(), PlayKeyProc,
                       kShellIconId, 0);
    if (RenderWindowStatus().window == nullptr || RenderWindowStatus().glContext == nullptr) {
        return Fail(std::string("cannot open the render window with an OpenGL context: ") + LastPlatformError(), 1);
    }
    SetNavigationKeys(true);
    SetAudioWindow(RenderWindowStatus().window);
    StartAudio(kAudioRate);

    PlayLoader loader(paths, options.scripts, syncPath, options.sync);
    const PlayTime loadStart = std::chrono::steady_clock::now();
    if (loader.Load(&error)) {
        std::fprintf(stderr, "tolvex: loaded in %.1f ms\n", MillisecondsSince(loadStart));
    } else {
        Report(error);
    }

    PlayWatch watch;
    if (options.watch) {
        // The folders as a set: a tree is watched once even when named twice.
        std::vector<std::string> trees;
        for (const std::string& folder : folders) {
            const bool inside = std::any_of(trees.begin(), trees.end(),
                                            [&](const std::string& tree) { return folder.rfind(tree + "/", 0) == 0; });
            if (!inside) trees.push_back(folder);
        }
        if (!syncPath.empty()) watch.AlsoCount(syncPath);
        if (!watch.Start(trees, &error)) Report("tolvex: --watch: " + error);
    }

    SetTimelineActive(1);
    SetClock(options.from, false);
    if (!options.music.empty()) {
        const MusicLoad loaded = LoadMusic(options.music.c_str());
        if (loaded != MusicLoad::kLoaded) {
            std::fprintf(stderr, "tolvex: %s\n", SilentMusicText(options.music.c_str(), loaded).c_str());
        }
        SeekMusic(GetClock());
        PlayMusic();
    }
    PickAtClock();
    StartClock();

    FrameRate rate;
    for (;;) {
        if (PumpOneMessage() != 0) break;
        const PlayTime now = std::chrono::steady_clock::now();
        if (options.watch && watch.SaveDue(now)) Reload(loader, now);
        HoldOrLoopAtEnd();
        DrawFrame(rate);
        // Waits for the next tick or window message, and no longer than a
        // save waits to settle; the watch is read once each time round.
        const auto until = options.watch ? watch.UntilDue(std::chrono::steady_clock::now())
                                         : std::chrono::milliseconds::max();
        WaitForNextFrame(static_cast<int32_t>(std::min<int64_t>(until.count(), INT32_MAX)));
    }

    StopAudio();
    DestroyRenderWindow();
    QuitMessageQueue();
    return 0;
}
