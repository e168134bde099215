// Textures, two comparisons, each in one run. Needs a display.
//
// Load: a 1024 x 1024 JPEG through FindOrLoadTexture (the texture file read
// and checked, the image it names decoded through the image codec, uploaded
// as 1024 x 1024 RGB) beside libjpeg-turbo decoding the same bytes alone.
// The ratio is what the texture path adds to the decode: the resource
// reads, the checks and the upload.
//
// Cube map: examples/dynamic_cube_map (made by examples/run.sh with the
// built tools, faces of 256 x 256 here) rendered frame after frame at
// 640 x 480, each frame a new clock value, so the ball renders its six faces
// every frame; beside the same scene with the ball's texture taken away.
#include "kel/kel_base.h"
#include "kel/materials/texture_file.h"
#include "kelscript/kelscript.h"
#include "sample_jpeg.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A hidden window with a current context, and a folder holding the JPEG and
// a texture file that names it, made the current folder.
bool Prepare()
{
    static const bool ready = [] {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        SDL_Window* window = SDL_CreateWindow("texture bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0) {
            return false;
        }
        char folder[] = "/tmp/texture-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
            return false;
        }
        std::ofstream(std::string(folder) + "/photo.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(SampleJpeg().data()),
                   static_cast<std::streamsize>(SampleJpeg().size()));
        TextureFileData d;
        d.hasImageName = true;
        d.imageName = "photo.jpg";
        std::vector<uint8_t> bytes;
        std::string fault;
        if (!WriteTextureFile(d, &bytes, &fault)) {
            return false;
        }
        std::ofstream(std::string(folder) + "/photo.tex", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return true;
    }();
    return ready;
}

void BM_TextureLoadJpeg(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no display or folder");
        return;
    }
    for (auto _ : state) {
        GetTexture(0).Release(); // the last one's GL texture goes first
        ResetTextures();
        const int32_t index = FindOrLoadTexture("photo.tex");
        glFinish(); // the upload done, not only queued
        benchmark::DoNotOptimize(index);
    }
    if (GetTexture(0).width != static_cast<int32_t>(kSide)) {
        state.SkipWithError("the texture was not loaded");
    }
}
BENCHMARK(BM_TextureLoadJpeg)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeLibjpegAlone(benchmark::State& state)
{
    for (auto _ : state) {
        uint8_t* pixels = DecodeWithLibjpeg(SampleJpeg());
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
}
BENCHMARK(BM_JpegDecodeLibjpegAlone)->Unit(benchmark::kMillisecond);

// The upload alone, as the load makes it, to tell its share from the decode's.
void BM_UploadAlone(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("no display or folder");
        return;
    }
    uint8_t* pixels = DecodeWithLibjpeg(SampleJpeg());
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        glFinish();
    }
    glDeleteTextures(1, &name);
    std::free(pixels);
}
BENCHMARK(BM_UploadAlone)->Unit(benchmark::kMillisecond);

// The clock the cube map reads, advanced by the benchmark.
class BenchShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::exit(1);
    }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return clock; }
    int32_t clock = 0;
};

BenchShell shell;

// The example's scene, loaded once in its own folder; null when it cannot be.
Scene* CubeMapScene()
{
    static Scene* scene = []() -> Scene* {
        if (!Prepare()) {
            return nullptr;
        }
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_SetWindowSize(window, 640, 480);
        const std::string folder = std::filesystem::current_path().string() + "/cube";
        const std::string run = std::string("TOLVEX_BIN=") + TOLVEX_BIN_DIR + " " + TOLVEX_EXAMPLES_DIR + "/run.sh " +
                                TOLVEX_EXAMPLES_DIR + "/dynamic_cube_map " + folder + " >/dev/null" + " && cd " +
                                folder + " && " + TOLVEX_BIN_DIR +
                                "/kelc texture --dynamic --near 0.5 --far 100 --size 256 -o live.tex";
        if (std::system(run.c_str()) != 0 || chdir(folder.c_str()) != 0) {
            return nullptr;
        }
        SetEngineShell(&shell);
        ResetTextures();
        RunScript("scene.TSB");
        Scene* s = targetScene;
        s->root->SendToAll(kMsgRegisterLight, MessageArgs::None());
        s->UpdateTick();
        currentScene = s;
        return s;
    }();
    return scene;
}

void RenderFrames(benchmark::State& state, Scene* scene)
{
    for (auto _ : state) {
        ++shell.clock;
        scene->time = shell.clock;
        scene->localTime = shell.clock;
        scene->UpdateTick();
        scene->Render();
        glFinish();
    }
}

void BM_FrameWithDynamicCubeMap(benchmark::State& state)
{
    Scene* scene = CubeMapScene();
    if (scene == nullptr) {
        state.SkipWithError("the example could not be made");
        return;
    }
    RenderFrames(state, scene);
}
BENCHMARK(BM_FrameWithDynamicCubeMap)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutCubeMap(benchmark::State& state)
{
    Scene* scene = CubeMapScene();
    if (scene == nullptr) {
        state.SkipWithError("the example could not be made");
        return;
    }
    const int32_t chrome = FindMaterialByName("chrome.mat");
    const int32_t texture = GetMaterial(chrome).textureIndex;
    GetMaterial(chrome).textureIndex = -1; // the ball drawn plain
    RenderFrames(state, scene);
    GetMaterial(chrome).textureIndex = texture;
}
BENCHMARK(BM_FrameWithoutCubeMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
