// Golden images: small scenes written as script text, with meshes and
// materials made by kelc, rendered by `tolvex-capture --at TICK --out DIR`
// and compared with the stills stored in tests/data/golden.
//
// Two stills match when no more than kMaxDifferingShare of their pixels
// differ in some channel by more than kChannelTolerance: the rounding of
// another Mesa build passes, a wrong picture does not.
//
// To regenerate the stored stills after a deliberate change of the
// pictures, run the suite with TOLVEX_UPDATE_GOLDEN=1 and look at every
// changed file before committing it.
#include "still_compare.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace {

const std::string kBin = TOLVEX_BIN_DIR;
const std::string kGoldenDir = std::string(TOLVEX_TEST_DATA) + "/golden";
int Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct Scene {
    const char* name;
    std::vector<std::string> meshes;    // kelc mesh arguments, each with its -o
    std::vector<std::string> materials; // "FILE=description"
    const char* script;
    std::vector<int> ticks;
    std::vector<std::string> files; // "FILE=content", written before the tools run
};

// Cameras look down the y axis at the origin (cameras look along their -y,
// with -z up on the screen), frames of 128 x 96.
const Scene kScenes[] = {
    {"lit_sphere",
     {"--primitive sphere --radius 1.5 --segments 32 --rings 16 --material clay.mat -o ball.mesh"},
     {"clay.mat=ambient 0.2 0.1 0.05\ndiffuse #E08040\n"},
     R"(CreateScene "lit_sphere"
SetSceneLength 1000
SetSceneAmbient 60,60,60
LoadMaterial "clay.mat"
AddObject camera "cam"
MoveObject 0 6 0
AddObject light "lamp"
SetObjectInt light.kind point
SetObjectInt light.diffuse #FFFFFF
MoveObject -3 4 -3
SendObjectMessage register-light
AddObject mesh "ball"
SetObjectString mesh.name "ball.mesh"
)",
     {0, 10}, {}},
    // Top row face up: both planes show. Bottom row turned over, showing
    // their backs: the one-sided red plane is culled, the two-sided green one
    // stays, lit by the ambient light only.
    {"two_sided_planes",
     {"--primitive plane --size 2 --material one_sided.mat -o one.mesh",
      "--primitive plane --size 2 --material two_sided.mat -o two.mesh"},
     {"one_sided.mat=ambient 0.3 0.05 0.05\ndiffuse #E04040\n",
      "two_sided.mat=ambient 0.2 0.8 0.2\ndiffuse #40E040\ntwo-sided\n"},
     R"(CreateScene "two_sided_planes"
SetSceneLength 1000
SetSceneAmbient 120,120,120
LoadMaterial "one_sided.mat"
LoadMaterial "two_sided.mat"
AddObject camera "cam"
MoveObject 0 8 0
AddObject light "lamp"
SetObjectInt light.kind point
SetObjectInt light.diffuse #FFFFFF
MoveObject 0 6 2
SendObjectMessage register-light
AddObject mesh "one_up"
SetObjectString mesh.name "one.mesh"
MoveObject -1.3 0 -1.3
AddObject mesh "two_up"
SetObjectString mesh.name "two.mesh"
MoveObject 1.3 0 -1.3
AddObject mesh "one_down"
SetObjectString mesh.name "one.mesh"
MoveObject -1.3 0 1.3
SetObjectRotation 0 1 0 0
AddObject mesh "two_down"
SetObjectString mesh.name "two.mesh"
MoveObject 1.3 0 1.3
SetObjectRotation 0 1 0 0
)",
     {0}, {}},
    // A half-opaque blue pane above an opaque box, overlapping half of it.
    // The pane's name sorts before the box: only the blended pass, drawn
    // after the opaque one, puts the box's colour under the pane.
    {"transparent_over_opaque",
     {"--primitive cube --size 2 --material clay.mat -o box.mesh",
      "--primitive plane --size 2.4 --material glass.mat -o pane.mesh"},
     {"clay.mat=ambient 0.2 0.1 0.05\ndiffuse #E08040\n",
      "glass.mat=ambient 0.1 0.2 0.4\ndiffuse #4080FF\nopacity 0.5\ntransparent\n"},
     R"(CreateScene "transparent_over_opaque"
SetSceneLength 1000
SetSceneAmbient 60,60,60
LoadMaterial "clay.mat"
LoadMaterial "glass.mat"
AddObject camera "cam"
MoveObject 0 8 0
AddObject light "lamp"
SetObjectInt light.kind point
SetObjectInt light.diffuse #FFFFFF
MoveObject -2 6 2
SendObjectMessage register-light
AddObject mesh "a_pane"
SetObjectString mesh.name "pane.mesh"
MoveObject 1.2 2 0
AddObject mesh "box"
SetObjectString mesh.name "box.mesh"
MoveObject -0.6 0 0
)",
     {0}, {}},
    // The camera travels 4 units along x. The sky (a two-sided sphere around
    // the camera) and the sun are background objects, drawn with the
    // camera's rotation only: the sun stays at its place on the screen while
    // the box moves across. The sky covers the frame, which the engine never
    // clears between frames.
    {"background_stays_put",
     {"--primitive sphere --radius 100 --segments 16 --rings 8 --material sky.mat -o sky.mesh",
      "--primitive sphere --radius 1.2 --segments 16 --rings 8 --material sun.mat -o sun.mesh",
      "--primitive cube --size 2 --material clay.mat -o box.mesh"},
     {"sky.mat=diffuse #203870\ntwo-sided\n", "sun.mat=diffuse #FFE060\n",
      "clay.mat=ambient 0.2 0.1 0.05\ndiffuse #E08040\n"},
     R"(CreateScene "background_stays_put"
SetSceneLength 1000
SetSceneAmbient 60,60,60
LoadMaterial "sky.mat"
LoadMaterial "sun.mat"
LoadMaterial "clay.mat"
AddObject camera "cam"
Controller position linear-vector
Keys position
    0     -2 8 0
    200    2 8 0
End
AddObject light "lamp"
SetObjectInt light.kind point
SetObjectInt light.diffuse #FFFFFF
MoveObject -3 6 -3
SendObjectMessage register-light
AddObject mesh "sky"
SetObjectString mesh.name "sky.mesh"
SetObjectInt object.background 1
AddObject mesh "sun"
SetObjectString mesh.name "sun.mesh"
SetObjectInt object.background 1
MoveObject 0 -20 -4
AddObject mesh "box"
SetObjectString mesh.name "box.mesh"
)",
     {0, 200}, {}},
    // The README's example: a pyramid turning under a still camera, an edge
    // toward the camera at tick 250 where a face was at 0, before a sky that
    // repaints every frame.
    {"readme_pyramid",
     {"pyramid.obj --material clay.mat --face-normals --vertex-normals -o pyramid.mesh",
      "--primitive sphere --radius 50 --material sky.mat -o sky.mesh"},
     {"clay.mat=diffuse #E08040\nambient 0.2 0.1 0.05\n", "sky.mat=diffuse #203048\ntwo-sided\n"},
     R"(CreateScene "pyramid"
SetSceneLength 1000
SetSceneAmbient 60,60,60
AddObject camera "cam"
MoveObject 0 2 5
RotateObject 1.2 1 0 0
AddObject light "lamp"
SetObjectInt light.kind point
MoveObject -3 4 3
SendObjectMessage register-light
AddObject mesh "pyramid"
SetObjectString mesh.name "pyramid.mesh"
Controller rotation linear-rotation
Keys rotation
    0     1 0 0 0
    1000  0 0 1 0
End
AddObject mesh "sky"
SetObjectString mesh.name "sky.mesh"
SetObjectInt object.background 1
)",
     {0, 250},
     {"pyramid.obj=v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nv 0 1.5 0\nf 1 2 3 4\nf 1 5 2\nf 2 5 3\nf 3 5 4\nf 4 5 1\n"}},
    // A grey plane emits two orange cubes every 20 ticks, up toward the
    // camera, each fading by 1/64 a tick: at 30 four cubes, two at alpha
    // 0.53 and two at 0.84; at 200 twelve, from nearly gone (born at 140) to
    // just made (at 200, still on the plane), blended over the plane and the
    // sky (EmitterDumpsCountAndFade reads the same from the scene dumps).
    {"emitter",
     {"--primitive cube --size 0.3 --material spark.mat -o spark.mesh",
      "--primitive plane --size 3 --material ground.mat -o ground.mesh",
      "--primitive sphere --radius 50 --material sky.mat -o sky.mesh"},
     {"spark.mat=ambient 0.4 0.2 0.05\ndiffuse #FFA030\n", "ground.mat=ambient 0.2 0.2 0.2\ndiffuse #606870\n",
      "sky.mat=diffuse #182040\ntwo-sided\n"},
     R"(CreateScene "sparks"
SetSceneLength 1000
SetSceneAmbient 60,60,60
AddObject camera "cam"
MoveObject 0 5 0
AddObject light "lamp"
SetObjectInt light.kind point
SetObjectInt light.diffuse #FFFFFF
MoveObject -2 6 2
SendObjectMessage register-light
AddObject mesh "sky"
SetObjectString mesh.name "sky.mesh"
SetObjectInt object.background 1
AddObject emitter "fountain"
SetObjectString mesh.name "ground.mesh"
SetObjectInt emitter.mesh-hidden 0
SetObjectString emitter.particle-mesh "spark.mesh"
SetObjectInt emitter.interval 20
SetObjectFloat emitter.count 2
SetObjectFloat emitter.speed 0.03
SetObjectFloat emitter.speed-spread 0.01
SetObjectFloat emitter.jitter 0.02
SetObjectFloat emitter.fade -0.015625
)",
     {30, 200}, {}},
};

class GoldenImages : public ::testing::Test {
protected:
    // Writes the scene's materials, meshes and script into the folder and
    // renders its ticks into DIR/out; false on any failing tool.
    bool Render(const Scene& scene, const std::string& outName = "out")
    {
        for (const std::string& f : scene.files) {
            const size_t eq = f.find('=');
            PutFile(dir_.Path(f.substr(0, eq)), f.substr(eq + 1));
        }
        for (const std::string& m : scene.materials) {
            const size_t eq = m.find('=');
            const std::string file = m.substr(0, eq);
            PutFile(dir_.Path(file + ".txt"), m.substr(eq + 1));
            if (Shell("cd " + dir_.Root().string() + " && " + kBin + "/kelc material " + file + ".txt -o " + file) != 0)
                return false;
        }
        for (const std::string& args : scene.meshes) {
            if (Shell("cd " + dir_.Root().string() + " && " + kBin + "/kelc mesh " + args) != 0) return false;
        }
        PutFile(dir_.Path("scene.tss"), scene.script);
        if (Shell(kBin + "/tsbc " + dir_.Path("scene.tss") + " -o " + dir_.Path("scene.TSB")) != 0) return false;
        std::string command = kBin + "/tolvex-capture --dir " + dir_.Root().string() +
                              " --script scene.TSB --size 128x96 --out " + dir_.Path(outName);
        for (int t : scene.ticks) command += " --at " + std::to_string(t);
        return Shell(command) == 0;
    }
    std::string Still(const Scene& scene, int tick, const std::string& outName = "out") const
    {
        (void)scene;
        return dir_.Path(outName + "/tick-" + std::to_string(tick) + ".png");
    }
    static std::string Golden(const Scene& scene, int tick)
    {
        return kGoldenDir + "/" + scene.name + "-" + std::to_string(tick) + ".png";
    }

    TempDir dir_;
};

TEST_F(GoldenImages, ScenesMatchTheirStills)
{
    const bool update = std::getenv("TOLVEX_UPDATE_GOLDEN") != nullptr;
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(Render(scene));
        for (int tick : scene.ticks) {
            SCOPED_TRACE(tick);
            if (update) {
                std::filesystem::copy_file(Still(scene, tick), Golden(scene, tick),
                                           std::filesystem::copy_options::overwrite_existing);
            }
            Image got, want;
            ASSERT_TRUE(ReadPng(Still(scene, tick), &got));
            ASSERT_TRUE(ReadPng(Golden(scene, tick), &want)) << Golden(scene, tick);
            EXPECT_EQ(Compare(got, want), "");
        }
    }
}

// The comparison tells pictures apart: each scene with the feature it shows
// taken away (or, for the sphere, the light on the other side) does not pass
// as its stored still.
TEST_F(GoldenImages, AWrongSceneFails)
{
    struct Wrong {
        const char* scene;
        const char* from; // in the script or in a material description
        const char* to;
        int tick;
    };
    const Wrong wrongs[] = {
        {"lit_sphere", "MoveObject -3 4 -3", "MoveObject 3 4 3", 0},
        {"two_sided_planes", "two-sided\n", "", 0},
        {"transparent_over_opaque", "transparent\n", "", 0},
        {"background_stays_put", "SetObjectInt object.background 1\nMoveObject 0 -20 -4", "MoveObject 0 -20 -4", 200},
        // Without its rotation the pyramid at 250 is the one of tick 0.
        {"readme_pyramid", "0 0 1 0", "1 0 0 0", 250},
        // Emitting every 40 ticks instead of 20: at 200 six cubes, not twelve.
        {"emitter", "emitter.interval 20", "emitter.interval 40", 200},
    };
    for (const Wrong& w : wrongs) {
        SCOPED_TRACE(w.scene);
        const Scene* found = nullptr;
        for (const Scene& s : kScenes) {
            if (std::string(s.name) == w.scene) found = &s;
        }
        ASSERT_NE(found, nullptr);
        Scene scene = *found;
        bool replaced = false;
        auto replace = [&](std::string& text) {
            const size_t at = text.find(w.from);
            if (at == std::string::npos) return;
            text.replace(at, std::strlen(w.from), w.to);
            replaced = true;
        };
        std::string script = scene.script;
        replace(script);
        scene.script = script.c_str();
        for (std::string& m : scene.materials) replace(m);
        ASSERT_TRUE(replaced);
        ASSERT_TRUE(Render(scene, std::string("wrong-") + w.scene));
        Image got, want;
        ASSERT_TRUE(ReadPng(Still(scene, w.tick, std::string("wrong-") + w.scene), &got));
        ASSERT_TRUE(ReadPng(Golden(scene, w.tick), &want));
        EXPECT_NE(Compare(got, want), "");
    }
}

// The turning pyramid's two stills differ from each other.
TEST_F(GoldenImages, TheReadmePyramidTurns)
{
    const std::string first = Golden(kScenes[4], 0), later = Golden(kScenes[4], 250);
    ASSERT_EQ(std::string(kScenes[4].name), "readme_pyramid");
    Image a, b;
    ASSERT_TRUE(ReadPng(first, &a));
    ASSERT_TRUE(ReadPng(later, &b));
    EXPECT_NE(Compare(a, b), "");
}

// Stills are the same bytes run after run.
TEST_F(GoldenImages, StillsRepeat)
{
    const Scene& scene = kScenes[0];
    ASSERT_TRUE(Render(scene, "first"));
    ASSERT_TRUE(Render(scene, "second"));
    for (int tick : scene.ticks) {
        EXPECT_EQ(GetFile(Still(scene, tick, "first")), GetFile(Still(scene, tick, "second"))) << tick;
    }
}

// The emitter's scene dumps: the particles alive after the frame at each
// tick, by birth tick and alpha. Two cubes per emission at 0, 20, 40, ...;
// each tick adds -1/64 (exact in binary) to an alpha that starts at 1, so a
// cube born at b has 1 - (t - b) / 64 at t and is gone at its 65th tick.
TEST_F(GoldenImages, EmitterDumpsCountAndFade)
{
    const Scene* scene = nullptr;
    for (const Scene& s : kScenes) {
        if (std::string(s.name) == "emitter") scene = &s;
    }
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(Render(*scene));
    struct Case {
        int tick;
        std::multiset<std::pair<int, double>> particles; // born, alpha
    };
    const Case cases[] = {
        {30, {{0, 0.53125}, {0, 0.53125}, {20, 0.84375}, {20, 0.84375}}},
        {200,
         {{140, 0.0625}, {140, 0.0625}, {160, 0.375}, {160, 0.375}, {180, 0.6875}, {180, 0.6875}, {200, 1},
          {200, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        const std::string dump = dir_.Path("dump-" + std::to_string(c.tick) + ".txt");
        const std::string command = kBin + "/tolvex-capture --dir " + dir_.Root().string() +
                                    " --script scene.TSB --dump-at " + std::to_string(c.tick) + " >" + dump;
        ASSERT_EQ(std::system(command.c_str()), 0);
        const Bytes bytes = GetFile(dump);
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        std::multiset<std::pair<int, double>> particles;
        int emitters = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("  4 \"fountain\"") == 0) ++emitters;
            const size_t alpha = line.find(" alpha="), born = line.find(" born=");
            if (alpha == std::string::npos) continue;
            // Particles are top-level mesh objects; the young ones opaque.
            EXPECT_EQ(line.rfind("  3 \"", 0), 0u) << line;
            const double a = std::stod(line.substr(alpha + 7));
            EXPECT_NE(line.find(a < 1 ? " pass=3 " : " pass=2 "), std::string::npos) << line;
            particles.insert({std::stoi(line.substr(born + 6)), a});
        }
        EXPECT_EQ(emitters, 1);
        EXPECT_EQ(particles, c.particles);
    }
    // And the picture changes with them.
    Image early, late;
    ASSERT_TRUE(ReadPng(Still(*scene, 30), &early));
    ASSERT_TRUE(ReadPng(Still(*scene, 200), &late));
    EXPECT_NE(Compare(early, late), "");
}

} // namespace
