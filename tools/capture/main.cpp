// tolvex-capture: runs the demo's scripts (or given ones) headless and
// deterministic, and prints the scenes they built, or the scenes as they
// stand after playing the timeline to a given tick, or saves the frames
// drawn at given ticks as PNG stills, or records the timeline with its
// music as a video (through ffmpeg) or the music alone as WAV.
#include "app/app_settings.h"
#include "app/archive_location.h"
#include "app/frame_step.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "capture_options.h"
#include "capture_run.h"
#include "clip_capture.h"
#include "ffmpeg_encoder.h"
#include "file_identity.h"
#include "kel/kel_base.h"
#include "kel/message_text.h"
#include "output_rules.h"
#include "platform/platform_window.h"
#include "png_still.h"
#include "rpk/rpk.h"
#include "scene_dump.h"
#include "stop_signals.h"

#include <unistd.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The dump's own stream; file descriptor 1 (where the resource library
// prints its decoding times) is pointed at standard error.
std::FILE* SeparateLibraryOutput()
{
    std::fflush(stdout);
    const int own = dup(STDOUT_FILENO);
    if (own < 0) return nullptr;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(own);
        return nullptr;
    }
    return fdopen(own, "wb");
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "tolvex-capture: %s\n", EscapeForMessage(text).c_str());
    return 1;
}

// Plays the timeline through the frames of the stills and writes each
// requested one; a tick at which no scene is drawn gives a black still.
// Empty on success, else the first failure.
std::string StillPath(const std::filesystem::path& outDir, int32_t tick)
{
    return (outDir / ("tick-" + std::to_string(tick) + ".png")).string();
}

std::string SaveStills(const CaptureOptions& options, const std::filesystem::path& outDir)
{
    std::string failure;
    const std::vector<int32_t>& wanted = options.stillTicks;
    PlayTimeline(FrameTicks(wanted, options.rate), [&](int32_t tick, bool drawn) {
        if (!failure.empty() || std::find(wanted.begin(), wanted.end(), tick) == wanted.end()) return;
        if (!drawn) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        failure = WritePngFile(StillPath(outDir, tick), ReadBackBuffer(options.width, options.height));
    });
    return failure;
}

// True when the two names lead to the same file, existing or not.
bool SameOutput(const std::string& a, const std::string& b)
{
    const auto finalA = tool_files::FollowLinks(a);
    const auto finalB = tool_files::FollowLinks(b);
    if (finalA && finalB &&
        std::filesystem::path(*finalA).lexically_normal() == std::filesystem::path(*finalB).lexically_normal()) {
        return true;
    }
    return !tool_files::OutputOverInput(a, {b}).empty();
}

// Without --dir: the program's folder, as in the build, unless only an
// installed copy's data folder holds the archive.
std::string DefaultDemoFolder()
{
    std::error_code error;
    const std::string program = ProgramFolder(), data = InstalledDataFolder();
    const bool here = std::filesystem::is_regular_file(std::filesystem::path(program) / kArchiveName, error);
    const bool installed = std::filesystem::is_regular_file(std::filesystem::path(data) / kArchiveName, error);
    return !here && installed ? data : program;
}

} // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "tolvex-capture: %s\n%s", error.c_str(), kCaptureUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kCaptureUsage, stdout);
        return 0;
    }

    std::FILE* out = SeparateLibraryOutput();
    if (out == nullptr) return Fail("cannot set up standard output");
    InstallShellEngine(ShellOptions{.messageBox = false});

    // --out, --video and --wav are taken from where the tool was started,
    // before it enters --dir.
    std::filesystem::path outDir;
    if (!options.outDir.empty()) {
        std::error_code outError;
        outDir = std::filesystem::absolute(options.outDir, outError);
        if (!outError) std::filesystem::create_directories(outDir, outError);
        if (outError) return Fail("cannot make \"" + options.outDir + "\": " + outError.message());
    }
    ClipOutputs clip;
    for (auto [given, absolute] :
         {std::pair{&options.videoPath, &clip.video}, std::pair{&options.wavPath, &clip.wav}}) {
        if (given->empty()) continue;
        std::error_code pathError;
        *absolute = std::filesystem::absolute(*given, pathError).string();
        if (pathError) return Fail("cannot find \"" + *given + "\": " + pathError.message());
    }
    if (!clip.video.empty() && !clip.wav.empty() && SameOutput(clip.video, clip.wav)) {
        return Fail("--video and --wav name the same file \"" + options.videoPath + "\"");
    }
    if (!clip.video.empty()) {
        // Before any work: without ffmpeg there is no video to make.
        clip.ffmpeg = FindFfmpeg();
        if (clip.ffmpeg.empty()) return Fail(kNoFfmpeg);
    }

    const std::string dir = options.dir.empty() ? DefaultDemoFolder() : options.dir;
    std::error_code cdError;
    std::filesystem::current_path(dir, cdError);
    if (cdError) return Fail("cannot enter \"" + dir + "\": " + cdError.message());
    if (const std::string archive = FindArchiveIn({std::filesystem::current_path()}); !archive.empty()) {
        if (const std::string problem = ArchiveProblem(archive); !problem.empty()) return Fail(problem);
        if (AddResFile(archive.c_str()) != 1) return Fail("cannot open \"" + archive + "\"");
    }

    // A still never replaces the archive or a script it is made from.
    std::vector<std::string> inputs = {"tolvex.rpk"};
    for (std::string script : options.scripts) {
        std::replace(script.begin(), script.end(), '\\', '/');
        inputs.push_back(script);
    }
    std::vector<std::string> outputs = {clip.video, clip.wav};
    for (int32_t tick : options.stillTicks) outputs.push_back(StillPath(outDir, tick));
    for (const std::string& output : outputs) {
        const std::string same = output.empty() ? std::string() : tool_files::OutputOverInput(output, inputs);
        if (!same.empty()) return Fail(same);
    }

    if (!InitVideo()) return Fail(std::string("no video driver: ") + VideoDriverName());
    KeepRenderWindowHidden(true);
    appSettings.timelineActive = 0;
    CreateRenderWindow(options.width, options.height, 32, 0, "tolvex-capture", ShellKeyProc, kShellIconId, 0);
    if (RenderWindowStatus().glContext == nullptr || CurrentGlContext() == nullptr) {
        return Fail(std::string("no OpenGL context on the \"") + VideoDriverName() + "\" video driver");
    }

    RunCaptureScripts(options.scripts);
    if (!clip.video.empty() || !clip.wav.empty()) {
        StopSignals stop;
        const std::string failure = CaptureClip(options, clip, stderr);
        if (StopSignals::Stopped()) {
            // Whatever the run was doing, the outputs are gone: the signal ends the tool.
            std::fprintf(stderr, "tolvex-capture: stopped by %s: nothing written\n", strsignal(StopSignals::Signal()));
            stop.EndIfStopped();
        }
        if (!failure.empty()) return Fail(failure);
    } else if (!options.stillTicks.empty()) {
        const std::string failure = SaveStills(options, outDir);
        if (!failure.empty()) return Fail(failure);
    } else {
        if (options.dumpAt) PlayTimeline(FrameTicks({options.dumpTick}, options.rate));
        if (!WriteSceneLists(out)) return Fail("cannot write the scene dump");
    }

    ResetScenes();
    DestroyRenderWindow();
    QuitVideo();
    return 0;
}
