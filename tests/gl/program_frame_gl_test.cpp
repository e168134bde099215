// The program's frames and the capture tool's stills of the same ticks: the
// frame loop runs as the program runs it, on its 5 ms timer, and the frame
// is read back from the render target; tolvex-capture then renders the same
// tick with its clock held still. Rendered textures decide per clock value
// what to render again, so a rule that reads the clock while the frame is
// drawn would make the two differ.
#include "app/app_settings.h"
#include "app/clock.h"
#include "app/frame_step.h"
#include "app/prime_scene.h"
#include "app/render_target.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "platform/platform_window.h"
#include "still_compare.h"
#include "temp_dir.h"
#include "tool_run.h"

#include "kel/kel_base.h"
#include "kelscript/kelscript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

void RunIn(const std::filesystem::path& dir, const char* tool, const std::string& arguments)
{
    TempDir scratch;
    const ToolRun run = RunTool(scratch, "cd " + Quote(dir.string()) + " && " + BuiltTool(tool), arguments);
    ASSERT_EQ(run.status, 0) << tool << " " << arguments << "\n" << run.err;
}

// The picture as the capture tool writes it: rows top first.
Image ReadBackPicture()
{
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    std::vector<uint8_t> bottomFirst(size_t{kWidth} * kHeight * 3);
    ReadPicturePixels(kWidth, kHeight, bottomFirst.data());
    image.rgb.resize(bottomFirst.size());
    const size_t row = size_t{kWidth} * 3;
    for (int y = 0; y < kHeight; ++y) {
        std::copy_n(bottomFirst.begin() + static_cast<std::ptrdiff_t>(row * (kHeight - 1 - y)), row,
                    image.rgb.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    return image;
}

// The dynamic cube map example's ball among its blocks, and before it in
// the texture table a ball with a cube map of stored faces (the cube map
// example's), both in view.
const char kScene[] = R"(CreateScene "two_cube_maps"
SetSceneLength 1000
SetSceneAmbient 255,255,255
AddObject camera "cam"
MoveObject 0 9 0
AddObject mesh "stored"
SetObjectString mesh.name "room_ball.mesh"
MoveObject -3 0 3
SetObjectScale 0.5 0.5 0.5
AddObject mesh "ball"
SetObjectString mesh.name "ball.mesh"
AddObject mesh "red"
SetObjectString mesh.name "red.mesh"
MoveObject 5 0 0
AddObject mesh "cyan"
SetObjectString mesh.name "cyan.mesh"
MoveObject -5 0 0
AddObject mesh "yellow"
SetObjectString mesh.name "yellow.mesh"
MoveObject 0 0 -5
AddObject mesh "blue"
SetObjectString mesh.name "blue.mesh"
MoveObject 0 0 5
Controller position linear-vector
Keys position
    0     0 0 5
    1000  0 0 12
End
AddObject mesh "sky"
SetObjectString mesh.name "sky.mesh"
SetObjectInt object.background 1
)";

// Thousands of group nodes under one that moves: every tick recomputes them
// all, so that the program's clock moves on while a frame is drawn, as it
// does in the demo's own scenes.
std::string Swarm()
{
    std::string text = "AddObject group \"swarm\"\nController position linear-vector\nKeys position\n"
                       "    0     0 0 0\n    1000  0 1 0\nEnd\nDescend\n";
    for (int i = 0; i < 6000; ++i) text += "AddObject group \"g" + std::to_string(i) + "\"\n";
    return text + "Ascend\n";
}

class ProgramFrameGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path examples = TOLVEX_EXAMPLES_DIR;
        for (const auto& entry : std::filesystem::directory_iterator(examples / "dynamic_cube_map")) {
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), dir_.Path(entry.path().filename().string()));
        }
        for (const char* face : {"px", "nx", "py", "ny", "pz", "nz"}) {
            std::filesystem::copy_file(examples / "cube_map_sphere" / (std::string(face) + ".png"),
                                       dir_.Path(std::string(face) + ".png"));
        }
        std::filesystem::copy_file(examples / "cube_map_sphere" / "chrome.txt", dir_.Path("room_chrome.txt"));
        const std::filesystem::path root = dir_.Root();
        RunIn(root, "kelc", "texture --cube px.png nx.png py.png ny.png pz.png nz.png -o room.tex");
        RunIn(root, "kelc", "material room_chrome.txt -o room_chrome.mat");
        RunIn(
            root, "kelc",
            "mesh --primitive sphere --radius 2 --segments 48 --rings 24 --material room_chrome.mat -o room_ball.mesh");
        RunIn(root, "kelc", "texture --dynamic --near 0.5 --far 100 --size 64 -o live.tex");
        for (const char* name : {"chrome", "red", "cyan", "yellow", "blue", "sky"}) {
            RunIn(root, "kelc", std::string("material ") + name + ".txt -o " + name + ".mat");
        }
        RunIn(root, "kelc",
              "mesh --primitive sphere --radius 2 --segments 48 --rings 24 --material chrome.mat -o ball.mesh");
        for (const char* name : {"red", "cyan", "yellow", "blue"}) {
            RunIn(root, "kelc",
                  std::string("mesh --primitive cube --size 3 --material ") + name + ".mat -o " + name + ".mesh");
        }
        RunIn(root, "kelc", "mesh --primitive sphere --radius 50 --material sky.mat -o sky.mesh");
        PutFile(dir_.Path("scene.tss"), kScene + Swarm());
        RunIn(root, "tsbc", "scene.tss -o scene.TSB");
    }

    TempDir dir_;
};

TEST_F(ProgramFrameGlTest, TheProgramsFrameIsTheCapturesStillOfTheSameTick)
{
    Image program;
    int32_t tick = -1;
    {
        ScopedCwd cwd(dir_.Root());
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        KeepRenderWindowHidden(true);
        CreateRenderWindow(kWidth, kHeight, 32, 0, "program frame", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
        ASSERT_TRUE(HasRenderTarget());
        // The engine's tables from nothing: a mesh or texture left by an
        // earlier window names GL objects of a context that is gone.
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        ResetTextures();
        CubeMapTexture::lastSharedUpdate = -1;
        RunScript("scene.TSB");
        PrimeTargetScene();
        // The main loop's start, on the real timer: the clock runs on while
        // each frame is drawn.
        SetTimelineActive(1);
        WriteClock(0);
        StartTimer();
        ResetTimeline();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until || tick < 20) {
            ASSERT_EQ(FrameStep(), 0);
            ASSERT_NE(currentScene, nullptr);
            tick = currentScene->time;
        }
        StopTimer();
        program = ReadBackPicture();
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        ResetTextures();
        DestroyRenderWindow();
        KeepRenderWindowHidden(false);
        appSettings.timelineActive = 0;
    }
    RunIn(dir_.Root(), "tolvex-capture",
          "--dir . --script scene.TSB --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --at " +
              std::to_string(tick) + " --out stills");
    Image still;
    ASSERT_TRUE(ReadPng(dir_.Path("stills/tick-" + std::to_string(tick) + ".png"), &still));
    EXPECT_EQ(Compare(program, still), "") << "at tick " << tick;
}

} // namespace
