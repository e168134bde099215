// Mirrors as tolvex-capture draws them, on meshes and scripts made in the
// test with kelc and tsbc.
#include "still_compare.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs one tool of the build in `dir`; fails the test when it fails.
void RunIn(const TempDir& dir, const char* tool, const std::string& arguments)
{
    const ToolRun run = RunTool(dir, "cd " + Quote(dir.Root().string()) + " && " + BuiltTool(tool), arguments);
    ASSERT_EQ(run.status, 0) << tool << " " << arguments << "\n" << run.err;
}

// Two mirror floors side by side, under a red ball and a blue one, seen
// from above and in front; `right` names the right floor's mesh file.
std::string TwoMirrors(const std::string& right)
{
    return R"(CreateScene "two_mirrors"
SetSceneLength 100
SetSceneAmbient 90,90,90
AddObject camera "cam"
MoveObject 0 7 7
RotateObject 0.7 1 0 0
AddObject light "lamp"
SetObjectInt light.kind point
SetObjectInt light.diffuse #FFFFFF
MoveObject 0 6 4
SendObjectMessage register-light
AddObject mesh "left"
SetObjectString mesh.name "glass.mesh"
MoveObject -2.2 0 0
AddObject mesh "right"
SetObjectString mesh.name ")" +
           right + R"("
MoveObject 2.2 0 0
AddObject mesh "red"
SetObjectString mesh.name "red.mesh"
MoveObject -2.2 1.5 0
AddObject mesh "blue"
SetObjectString mesh.name "blue.mesh"
MoveObject 2.2 2.5 -0.5
AddObject mesh "sky"
SetObjectString mesh.name "sky.mesh"
SetObjectInt object.background 1
)";
}

// Two mesh objects that show one flat mirror mesh each have a mirror of
// their own, and each draws with the texture coordinates of its own mirror:
// the picture is the one drawn with a copy of the mesh file for each.
TEST(MirrorCaptureTest, TwoMirrorsSharingOneMeshLookAsTwoWithAFileEach)
{
    TempDir dir;
    PutFile(dir.Path("glass.txt"), "diffuse #FFFFFF\nambient 1 1 1\n");
    PutFile(dir.Path("red.txt"), "diffuse #E02020\n");
    PutFile(dir.Path("blue.txt"), "diffuse #2040E0\n");
    PutFile(dir.Path("sky.txt"), "ambient 0.4 0.05 0.05\ndiffuse #203048\ntwo-sided\n");
    for (const char* name : {"glass", "red", "blue", "sky"}) {
        RunIn(dir, "kelc", std::string("material ") + name + ".txt -o " + name + ".mat");
    }
    RunIn(
        dir, "kelc",
        "mesh --primitive plane --size 4 --segments 4 --flat-mirror --face-normals --material glass.mat -o glass.mesh");
    std::filesystem::copy_file(dir.Path("glass.mesh"), dir.Path("glass_copy.mesh"));
    RunIn(dir, "kelc", "mesh --primitive sphere --radius 0.8 --material red.mat -o red.mesh");
    RunIn(dir, "kelc", "mesh --primitive sphere --radius 0.8 --material blue.mat -o blue.mesh");
    RunIn(dir, "kelc", "mesh --primitive sphere --radius 50 --material sky.mat -o sky.mesh");

    for (const std::string& right : {std::string("glass.mesh"), std::string("glass_copy.mesh")}) {
        const std::string name = right == "glass.mesh" ? "shared" : "copies";
        PutFile(dir.Path(name + ".tss"), TwoMirrors(right));
        RunIn(dir, "tsbc", name + ".tss -o " + name + ".TSB");
        RunIn(dir, "tolvex-capture", "--dir . --script " + name + ".TSB --size 320x240 --at 0 --out " + name);
    }
    Image shared, copies;
    ASSERT_TRUE(ReadPng(dir.Path("shared/tick-0.png"), &shared));
    ASSERT_TRUE(ReadPng(dir.Path("copies/tick-0.png"), &copies));
    EXPECT_EQ(Compare(shared, copies), "");
}

} // namespace
