// The demo's own loading, on its real archive (bin/tolvex.rpk):
//
//  - `DemoLoad/decodes`: every entry of the archive fetched through GetRes
//    (read, and unpacked when it is LZHUF-packed) and, where it is a JPEG or
//    PNG image, decoded: the work no loader can skip, the baseline; `/0`
//    leaves the music's entry out;
//  - `DemoLoad/threaded`: what the demo does from the loading scene to the
//    first frame of the first main scene, drawn and finished: the ten
//    content scripts on the loader thread while the main thread draws the
//    loading scene, then the music loaded (offline: no device to open);
//    `/0` leaves the music out, to set beside `DemoLoad/decodes/0`;
//  - `DemoLoad/module`: the music's entry fetched and parsed by the module
//    player (AudioMusicLoad), no pre-buffer: the music's own decode now that
//    its entry is stored plain, for a second baseline beside `decodes/1`.
//
// Needs a display (Xvfb is enough) and the built archive.
#include "app/app.h"
#include "image/image.h"
#include "kel/kel_base.h"
#include "platform/audio_library.h"
#include "rpk/rpk.h"
#include "shell_window.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kBin = TOLVEX_BIN_DIR;

// The archive opened once, the working folder beside it; its entry names.
const std::vector<std::string>* OpenDemoArchive()
{
    static std::vector<std::string> names;
    static const bool opened = [] {
        if (AddResFile((kBin + "/tolvex.rpk").c_str()) != 1) return false;
        std::filesystem::current_path(kBin);
        std::FILE* list = popen(("'" + kBin + "/rpk' list '" + kBin + "/tolvex.rpk'").c_str(), "r");
        if (list == nullptr) return false;
        char line[2048];
        while (std::fgets(line, sizeof line, list) != nullptr) {
            const std::string text = line;
            names.push_back(text.substr(0, text.find('\t')));
        }
        return pclose(list) == 0 && !names.empty();
    }();
    return opened ? &names : nullptr;
}

void BM_Decodes(benchmark::State& state)
{
    const std::vector<std::string>* names = OpenDemoArchive();
    if (names == nullptr) {
        state.SkipWithError("no tolvex.rpk or rpk beside the benchmark");
        return;
    }
    int64_t images = 0, bytes = 0;
    for (auto _ : state) {
        images = bytes = 0;
        for (const std::string& name : *names) {
            if (state.range(0) == 0 && name == kMusicName) continue;
            uint32_t size = 0;
            const void* data = GetRes(name.c_str(), &size);
            bytes += size;
            MImageIO* codec = data != nullptr ? OpenImageReader(data, 1, size) : nullptr;
            if (codec != nullptr && codec->Reset(0) != 0 && codec->Read() != 0) ++images;
            ReleaseImageIO(codec);
            ReleaseRes(name.c_str());
        }
    }
    state.counters["entries"] = static_cast<double>(names->size());
    state.counters["images"] = static_cast<double>(images);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_Module(benchmark::State& state)
{
    if (OpenDemoArchive() == nullptr) {
        state.SkipWithError("no tolvex.rpk or rpk beside the benchmark");
        return;
    }
    StartOfflineAudio(44100);
    for (auto _ : state) {
        uint32_t size = 0;
        const void* data = GetRes(kMusicName, &size);
        const uint32_t handle = data != nullptr ? AudioMusicLoad(data, size) : 0;
        if (handle == 0) {
            state.SkipWithError("the music does not load");
            return;
        }
        AudioChannelFree(handle);
        ReleaseRes(kMusicName);
    }
}

void BM_Threaded(benchmark::State& state)
{
    if (OpenDemoArchive() == nullptr) {
        state.SkipWithError("no tolvex.rpk or rpk beside the benchmark");
        return;
    }
    StartOfflineAudio(44100);
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenShellWindow(640, 480, false) || !CreateLoaderContext()) {
            state.SkipWithError("no display or GL context");
            return;
        }
        WriteClock(0);
        sceneSwitched = 1;
        RunLoadingScript();
        SetTimelineActive(0);
        ResetTimeline();
        state.ResumeTiming();
        LoadContentThreaded();
        FinishLoading();
        SetTimelineActive(1);
        SetClock(0, false);
        if (state.range(0) != 0) {
            LoadMusic(kMusicName);
            PlayMusic();
        }
        AdvanceTimeline(FrameDraw::kRender);
        PresentFrame();
        glFinish();
        state.PauseTiming();
        CloseShellWindow();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Decodes)->Name("DemoLoad/decodes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Module)->Name("DemoLoad/module")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threaded)->Name("DemoLoad/threaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
