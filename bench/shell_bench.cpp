// The shell's own costs, on the GL driver at hand (llvmpipe under Xvfb):
//
//  - `Frame/direct/W`: a frame of a demo-like scene (a background sky and
//    120 lit spheres under a moving camera) drawn straight into a W x H
//    window and swapped: the baseline;
//  - `Frame/target/W`: the same frame drawn into the W x H render target and
//    shown 1:1 in the window by the final pass (a blit);
//  - `Frame/fullscreen_contrast/W`: the same frame drawn into the target and
//    shown in a window of the screen's size, scaled with black bars and
//    through the contrast shader, as a fullscreen run with "add contrast"
//    shows it.
//    Every frame ends with glFinish, so a figure is the whole frame.
//  - `FinalPass/blit/W`, `FinalPass/fullscreen_contrast/W`: the final pass
//    alone, 1:1 and scaled to the screen through the contrast shader: the
//    fixed cost the target adds to each frame.
//  - `Loading/inline`: the sample archive's ten content scripts run on the
//    main thread without a poll callback (no frames): the baseline;
//  - `Loading/threaded`: the same on the loader thread while the main thread
//    draws the loading scene, as the demo loads;
//  - `Loading/quit`: threaded loading with a quit waiting before it starts:
//    the time until the loader has stopped and been joined.
//
// Needs a display (Xvfb is enough) and the built tools (kelc, tsbc, rpk).
#include "app/app.h"
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "platform/platform.h"
#include "rpk/rpk.h"
#include "shell_window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kBin = TOLVEX_BIN_DIR;
const std::string kSample = std::string(TOLVEX_TEST_DATA) + "/sample_demo/make_archive.sh";

std::string MakeFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A scene as a demo's: a sky drawn as background, 120 spheres of 32 x 16
// segments in four materials, two lights, a camera that moves every tick.
bool WriteFrameScene(const std::string& folder)
{
    std::ofstream tss(folder + "/frame.tss");
    tss << "CreateScene \"frame\"\nSetSceneLength 100000\nSetSceneAmbient 60,60,60\n";
    for (int m = 0; m < 4; ++m) tss << "LoadMaterial \"m" << m << ".mat\"\n";
    tss << "AddObject camera \"cam\"\nController position linear-vector\nKeys position\n"
           "    0 0 30 0\n    100000 0 40 0\nEnd\n";
    tss << "AddObject light \"sun\"\nSetObjectInt light.kind directional\nMoveObject 0 1 0\n"
           "SendObjectMessage register-light\n";
    tss << "AddObject light \"lamp\"\nSetObjectInt light.kind point\nMoveObject -10 20 10\n"
           "SendObjectMessage register-light\n";
    tss << "AddObject mesh \"sky\"\nSetObjectString mesh.name \"sky.mesh\"\nSetObjectInt object.background 1\n";
    for (int i = 0; i < 120; ++i) {
        tss << "AddObject mesh \"s" << i << "\"\nSetObjectString mesh.name \"ball" << i % 4 << ".mesh\"\nMoveObject "
            << (i % 12) * 3 - 16.5 << " 0 " << (i / 12) * 3 - 13.5 << "\n";
    }
    tss.close();
    const std::string kelc = "cd " + folder + " && " + kBin + "/kelc ";
    const char* colours[4] = {"#E08040", "#40A0E0", "#80E040", "#E0E0E0"};
    for (int m = 0; m < 4; ++m) {
        std::ofstream(folder + "/m" + std::to_string(m) + ".txt")
            << "ambient 0.2 0.2 0.2\ndiffuse " << colours[m] << "\nspecular #FFFFFF\nshininess 0.3\n";
        if (!Run(kelc + "material m" + std::to_string(m) + ".txt -o m" + std::to_string(m) + ".mat")) return false;
        if (!Run(kelc + "mesh --primitive sphere --radius 1.2 --segments 32 --rings 16 --material m" +
                 std::to_string(m) + ".mat -o ball" + std::to_string(m) + ".mesh")) {
            return false;
        }
    }
    std::ofstream(folder + "/sky.txt") << "diffuse #203870\ntwo-sided\n";
    return Run(kelc + "material sky.txt -o sky.mat") &&
           Run(kelc + "mesh --primitive sphere --radius 400 --segments 16 --rings 8 --material sky.mat -o sky.mesh") &&
           Run(kBin + "/tsbc " + folder + "/frame.tss -o " + folder + "/frame.TSB");
}

void Frame(benchmark::State& state, bool target, bool fullscreenContrast)
{
    const auto width = static_cast<int32_t>(state.range(0));
    const int32_t height = width * 3 / 4;
    static const std::string folder = MakeFolder("tolvex-shell-bench-frame");
    static const bool written = WriteFrameScene(folder);
    if (!written || !OpenShellWindow(width, height, fullscreenContrast)) {
        state.SkipWithError("no display, GL context or tools");
        return;
    }
    if (!target) {
        DestroyRenderTarget();
    } else if (fullscreenContrast && !SetPictureContrast(true)) {
        state.SkipWithError("no contrast shader");
        return;
    }
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    RunScript(".\\frame.TSB");
    PrimeTargetScene();
    std::filesystem::current_path(back);

    currentScene = nullptr;
    currentOverlay = nullptr;
    sceneSwitched = 1;
    SetTimelineActive(1);
    int32_t tick = 0;
    for (auto _ : state) {
        WriteClock(tick);
        tick += 4;
        AdvanceTimeline(FrameDraw::kRender);
        PresentFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ResetScenes();
    DestroyRenderWindow();
}

// The final pass alone, on a picture drawn once: what the target adds to
// every frame.
void FinalPass(benchmark::State& state, bool fullscreenContrast)
{
    const auto width = static_cast<int32_t>(state.range(0));
    if (!OpenShellWindow(width, width * 3 / 4, fullscreenContrast) || !HasRenderTarget() ||
        (fullscreenContrast && !SetPictureContrast(true))) {
        state.SkipWithError("no display, GL context, target or shader");
        return;
    }
    glClearColor(0.5f, 0.25f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(RenderWindowStatus().window, &w, &h);
    for (auto _ : state) {
        DrawFinalPass(w, h);
        glFinish();
    }
    DestroyRenderWindow();
}

void BM_FinalPassBlit(benchmark::State& state)
{
    FinalPass(state, false);
}
void BM_FinalPassFullscreenContrast(benchmark::State& state)
{
    FinalPass(state, true);
}

BENCHMARK(BM_FinalPassBlit)->Name("FinalPass/blit")->Arg(640)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FinalPassFullscreenContrast)
    ->Name("FinalPass/fullscreen_contrast")
    ->Arg(640)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_FrameDirect(benchmark::State& state)
{
    Frame(state, false, false);
}
void BM_FrameTarget(benchmark::State& state)
{
    Frame(state, true, false);
}
void BM_FrameFullscreenContrast(benchmark::State& state)
{
    Frame(state, true, true);
}

BENCHMARK(BM_FrameDirect)->Name("Frame/direct")->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameTarget)->Name("Frame/target")->Arg(640)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameFullscreenContrast)
    ->Name("Frame/fullscreen_contrast")
    ->Arg(640)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sample archive with ballast meshes of 500 segments, read from its
// folder, and a window with both contexts; false when it cannot be had.
bool PrepareLoading()
{
    static const std::string folder = MakeFolder("tolvex-shell-bench-loading");
    static const bool made = Run(kSample + " " + kBin + " " + folder + " '' 500") &&
                             AddResFile((folder + "/tolvex.rpk").c_str()) == 1;
    if (!made || !OpenShellWindow(640, 480, false) || !CreateLoaderContext()) return false;
    std::filesystem::current_path(folder);
    WriteClock(0);
    sceneSwitched = 1;
    RunLoadingScript();
    SetTimelineActive(0);
    ResetTimeline();
    return true;
}

void EndLoading()
{
    FinishLoading();
    CloseShellWindow();
}

void Loading(benchmark::State& state, int mode)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!PrepareLoading()) {
            state.SkipWithError("no display, GL context or tools");
            return;
        }
        if (mode == 2) PostQuitMessage();
        state.ResumeTiming();
        if (mode == 0) {
            LoadContent();
        } else {
            LoadContentThreaded();
        }
        state.PauseTiming();
        EndLoading();
        state.ResumeTiming();
    }
}

void BM_LoadingInline(benchmark::State& state)
{
    Loading(state, 0);
}
void BM_LoadingThreaded(benchmark::State& state)
{
    Loading(state, 1);
}
void BM_LoadingQuit(benchmark::State& state)
{
    Loading(state, 2);
}

BENCHMARK(BM_LoadingInline)->Name("Loading/inline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadingThreaded)->Name("Loading/threaded")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadingQuit)->Name("Loading/quit")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
