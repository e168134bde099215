// kelc import, run as a user runs it: models written here (glTF with known
// cameras, quads, a 2 x 2 texture and animation) and real ones from
// Debian's assimp-testmodels, imported, compiled by tsbc and rendered or
// dumped by tolvex-capture.
#include "gltf_fixture.h"
#include "image_fixtures.h"
#include "still_compare.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

const std::string kModels = "/usr/share/assimp/models";

// Imports `model` into `out`, compiles the script and renders the ticks
// (160 x 120) into out/stills; an empty string, or what failed.
std::string ImportAndRender(const TempDir& dir, const std::string& model, const std::string& out,
                            const std::vector<int>& ticks, const std::string& options = "")
{
    ToolRun run = RunTool(dir, BuiltTool("kelc"), "import " + Quote(model) + " -o " + Quote(out) + " " + options);
    if (run.status != 0) return "kelc: " + run.err;
    const std::string stem = fs::path(model).stem().string();
    run = RunTool(dir, BuiltTool("tsbc"), Quote(out + "/" + stem + ".tss") + " -o " + Quote(out + "/" + stem + ".TSB"));
    if (run.status != 0) return "tsbc: " + run.err;
    if (ticks.empty()) return "";
    std::string at;
    for (int t : ticks) at += " --at " + std::to_string(t);
    run = RunTool(dir, BuiltTool("tolvex-capture"),
                  "--dir " + Quote(out) + " --script " + Quote(".\\" + stem + ".TSB") + " --size 160x120" + at +
                      " --out " + Quote(out + "/stills"));
    return run.status == 0 ? "" : "tolvex-capture: " + run.err;
}

std::string DumpAt(const TempDir& dir, const std::string& out, const std::string& stem, int tick)
{
    const ToolRun run = RunTool(dir, BuiltTool("tolvex-capture"),
                                "--dir " + Quote(out) + " --script " + Quote(".\\" + stem + ".TSB") + " --dump-at " +
                                    std::to_string(tick));
    return run.status == 0 ? run.out : "failed: " + run.err;
}

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const Image& image, int x, int y)
{
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, const std::string& where)
{
    if (std::abs(got.r - want.r) <= 40 && std::abs(got.g - want.g) <= 40 && std::abs(got.b - want.b) <= 40) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << where << ": got " << got.r << "," << got.g << "," << got.b << ", want "
                                         << want.r << "," << want.g << "," << want.b;
}

// A 2 x 2 PNG: red, green on the top row, blue, yellow below.
std::vector<uint8_t> FourColours()
{
    PngFixture png;
    png.width = png.height = 2;
    png.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    return MakePng(png);
}

// The test scene. A camera at z = 8 looking along -z, vertical angle 0.8
// rad: at z = 0 the picture is 2 * 8 tan 0.4 = 6.763 units high, so at
// 160 x 120 a unit is 120 / 6.763 = 17.74 pixels and the origin falls on
// (80, 60). A textured quad of side 2 at the origin (its texel centres at
// +-0.5, +-8.9 pixels), a red quad of side 1 at x = -2.5 (pixel 35.6) whose
// scale steps to 0.5 at 1 s, a green one at x = +2.5 (pixel 124.4) moving
// up a unit a second, and a group turning a quarter turn about z in 1 s.
GltfFixture TestScene()
{
    GltfFixture f;
    const int texture = f.Texture(FourColours());
    const int pictureMesh = f.Quad(0, 0, 1, f.Material(1, 1, 1, texture), "picture");
    const int redMesh = f.Quad(0, 0, 0.5f, f.Material(1, 0, 0), "red");
    const int greenMesh = f.Quad(0, 0, 0.5f, f.Material(0, 1, 0), "green");
    const int camera = f.Camera(0.8f, 4.0f / 3.0f, 0.1f, 100);
    f.Node("cam", "\"camera\":" + std::to_string(camera) + ",\"translation\":[0,0,8]");
    f.Node("picture", "\"mesh\":" + std::to_string(pictureMesh));
    const int red = f.Node("red", "\"mesh\":" + std::to_string(redMesh) + ",\"translation\":[-2.5,0,0]");
    const int green = f.Node("green", "\"mesh\":" + std::to_string(greenMesh) + ",\"translation\":[2.5,0,0]");
    const int spin = f.Node("spin", "\"translation\":[0,0,-20]");
    f.Channel(red, "scale", {0, 1, 2}, {1, 1, 1, 0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f}, "STEP");
    f.Channel(green, "translation", {0, 1, 2}, {2.5f, 0, 0, 2.5f, 1, 0, 2.5f, 2, 0}, "LINEAR");
    const float h = std::sqrt(0.5f);
    f.Channel(spin, "rotation", {0, 1}, {0, 0, 0, 1, 0, 0, h, h}, "LINEAR");
    return f;
}

TEST(KelcImport, TheQuadsAndTheTextureShowWhereTheCameraPutsThemUpright)
{
    TempDir dir;
    PutFile(dir.Path("scene.gltf"), TestScene().Json());
    ASSERT_EQ(ImportAndRender(dir, dir.Path("scene.gltf"), dir.Path("out"), {0, 300}), "");
    Image at0, at300;
    ASSERT_TRUE(ReadPng(dir.Path("out/stills/tick-0.png"), &at0));
    ASSERT_TRUE(ReadPng(dir.Path("out/stills/tick-300.png"), &at300));
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
    // The texture upright: its first row at the top.
    EXPECT_TRUE(Near(PixelAt(at0, 71, 51), red, "top left of the picture"));
    EXPECT_TRUE(Near(PixelAt(at0, 89, 51), green, "top right"));
    EXPECT_TRUE(Near(PixelAt(at0, 71, 69), blue, "bottom left"));
    EXPECT_TRUE(Near(PixelAt(at0, 89, 69), yellow, "bottom right"));
    // The quads where the camera puts them: red 8.9 pixels either side of
    // 35.6, green of 124.4.
    EXPECT_TRUE(Near(PixelAt(at0, 29, 60), red, "red quad, left part"));
    EXPECT_TRUE(Near(PixelAt(at0, 42, 60), red, "red quad, right part"));
    EXPECT_FALSE(Near(PixelAt(at0, 47, 60), red, "past the red quad"));
    EXPECT_TRUE(Near(PixelAt(at0, 124, 60), green, "green quad"));
    // At tick 300 the red quad has stepped to half its size (key 1 s), and
    // the green one has moved up 1.5 units (26.6 pixels).
    EXPECT_TRUE(Near(PixelAt(at300, 35, 60), red, "red quad, halved"));
    EXPECT_FALSE(Near(PixelAt(at300, 42, 60), red, "beyond the halved red quad"));
    EXPECT_TRUE(Near(PixelAt(at300, 124, 33), green, "green quad, moved up"));
    EXPECT_FALSE(Near(PixelAt(at300, 124, 60), green, "where the green quad was"));
}

// OBJ counts v from the image's last row (assimp hands it over so, as it
// does glTF's after turning it round): a quad whose top corners have v = 1
// shows the texture upright too. The framing camera looks at it from the
// front; the quarters are found from the picture's extent.
TEST(KelcImport, AnObjTextureShowsUprightToo)
{
    TempDir dir;
    PutFile(dir.Path("four.png"), FourColours());
    PutFile(dir.Path("quad.mtl"), "newmtl lit\nKd 1 1 1\nKe 1 1 1\nmap_Kd four.png\n");
    PutFile(dir.Path("quad.obj"), "mtllib quad.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                  "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl lit\nf 1/1 2/2 3/3 4/4\n");
    ASSERT_EQ(ImportAndRender(dir, dir.Path("quad.obj"), dir.Path("out"), {0}), "");
    Image still;
    ASSERT_TRUE(ReadPng(dir.Path("out/stills/tick-0.png"), &still));
    const Rgb backdrop = PixelAt(still, 0, 0);
    int left = still.width, right = -1, top = still.height, bottom = -1;
    for (int y = 0; y < still.height; ++y) {
        for (int x = 0; x < still.width; ++x) {
            const Rgb p = PixelAt(still, x, y);
            if (std::abs(p.r - backdrop.r) + std::abs(p.g - backdrop.g) + std::abs(p.b - backdrop.b) > 60) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(right - left, 20) << "the quad does not show";
    const int x0 = left + (right - left) / 4, x1 = right - (right - left) / 4;
    const int y0 = top + (bottom - top) / 4, y1 = bottom - (bottom - top) / 4;
    EXPECT_TRUE(Near(PixelAt(still, x0, y0), {255, 0, 0}, "top left"));
    EXPECT_TRUE(Near(PixelAt(still, x1, y0), {0, 255, 0}, "top right"));
    EXPECT_TRUE(Near(PixelAt(still, x0, y1), {0, 0, 255}, "bottom left"));
    EXPECT_TRUE(Near(PixelAt(still, x1, y1), {255, 255, 0}, "bottom right"));
}

TEST(KelcImport, AnimatedTranslationRotationAndStepScaleStandWhereTheirKeysPutThem)
{
    TempDir dir;
    PutFile(dir.Path("scene.gltf"), TestScene().Json());
    ASSERT_EQ(ImportAndRender(dir, dir.Path("scene.gltf"), dir.Path("out"), {}), "");
    const std::string at100 = DumpAt(dir, dir.Path("out"), "scene", 100);
    const std::string at300 = DumpAt(dir, dir.Path("out"), "scene", 300);
    // Half way through the first second: linear keys half way, the step
    // still on its first key, the turn an eighth (cos, sin of 22.5 degrees).
    EXPECT_NE(at100.find("\"green\" pos=2.5,0.5,0 "), std::string::npos) << at100;
    EXPECT_NE(at100.find("\"red\" pos=-2.5,0,0 rot=1,0,0,0 scale=1,1,1 "), std::string::npos) << at100;
    EXPECT_NE(at100.find("\"spin\" pos=0,0,-20 rot=0.92388,0,0,0.382683 "), std::string::npos) << at100;
    EXPECT_NE(at300.find("\"green\" pos=2.5,1.5,0 "), std::string::npos) << at300;
    EXPECT_NE(at300.find("\"red\" pos=-2.5,0,0 rot=1,0,0,0 scale=0.5,0.5,0.5 "), std::string::npos) << at300;
    EXPECT_NE(at300.find("\"spin\" pos=0,0,-20 rot=0.707107,0,0,0.707107 "), std::string::npos) << at300;
    // The length covers the animation: 2 s.
    EXPECT_NE(at100.find("start=0 end=400 "), std::string::npos) << at100;
    // The file's camera, as the scene's camera, with its vertical angle.
    EXPECT_NE(at100.find("camera=\"cam.camera\""), std::string::npos) << at100;
    EXPECT_NE(at100.find("fov=0.8 "), std::string::npos) << at100;
}

// A glTF cubic spline follows its own tangents, which TCB keys cannot: it
// is sampled into linear keys within 1 % of its extent. Keys at 0 s (0,
// out-tangent 4) and 1 s (1, in-tangent 4) make x(s) = 6s^3 - 9s^2 + 4s:
// up to 0.53125 at a quarter, back to 0.5 half way and 0.46875 at three
// quarters and 0.684 at nine tenths, where keys through the values alone
// would run straight from 0 to 1.
TEST(KelcImport, CubicSplinesAreSampledAndAFileWithoutCameraOrLightGetsThem)
{
    TempDir dir;
    GltfFixture f;
    const int mesh = f.Quad(0, 0, 1, f.Material(0.5f, 0.5f, 0.5f), "plate");
    const int plate = f.Node("plate", "\"mesh\":" + std::to_string(mesh));
    // Per key: in-tangent, value, out-tangent.
    f.Channel(plate, "translation", {0, 1}, {0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0, 0, 1, 0, 0, 0, 0, 0}, "CUBICSPLINE");
    PutFile(dir.Path("plate.gltf"), f.Json());
    ASSERT_EQ(ImportAndRender(dir, dir.Path("plate.gltf"), dir.Path("out"), {0}), "");
    const struct {
        int tick;
        double x;
    } cases[] = {{50, 0.53125}, {100, 0.5}, {150, 0.46875}, {180, 0.684}};
    for (const auto& c : cases) {
        const std::string dump = DumpAt(dir, dir.Path("out"), "plate", c.tick);
        const size_t at = dump.find("\"plate\" pos=");
        ASSERT_NE(at, std::string::npos) << dump;
        const double x = std::strtod(dump.c_str() + at + 13, nullptr);
        EXPECT_NEAR(x, c.x, 0.01) << "tick " << c.tick;
    }
    const std::string dump = DumpAt(dir, dir.Path("out"), "plate", 0);
    EXPECT_NE(dump.find("2 \"camera\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("1 \"light\""), std::string::npos) << dump;
    // The framing camera shows the plate in the middle of the picture.
    Image still;
    ASSERT_TRUE(ReadPng(dir.Path("out/stills/tick-0.png"), &still));
    const Rgb middle = PixelAt(still, 80, 60), corner = PixelAt(still, 2, 2);
    EXPECT_GT(middle.r, corner.r + 40) << "the plate is not in the middle";
}

TEST(KelcImport, OptionsAndTheHelp)
{
    TempDir dir;
    PutFile(dir.Path("scene.gltf"), TestScene().Json());
    ToolRun run = RunTool(dir, BuiltTool("kelc"), "import --help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--name", "--scale", "--length", "--camera"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    run = RunTool(dir, BuiltTool("kelc"),
                  "import " + Quote(dir.Path("scene.gltf")) + " -o " + Quote(dir.Path("a")) + " --name Show --scale 2");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(RunTool(dir, BuiltTool("tsbc"), Quote(dir.Path("a/scene.tss"))).status, 0);
    const std::string dump = DumpAt(dir, dir.Path("a"), "scene", 0);
    EXPECT_NE(dump.find("scene \"Show\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("scale=2,2,2"), std::string::npos) << dump;
    // Wrong command lines: status 2; a camera the file lacks: status 1.
    EXPECT_EQ(RunTool(dir, BuiltTool("kelc"), "import " + Quote(dir.Path("scene.gltf"))).status, 2);
    EXPECT_EQ(RunTool(dir, BuiltTool("kelc"), "import x.gltf -o b --scale 0").status, 2);
    EXPECT_EQ(RunTool(dir, BuiltTool("kelc"), "import x.gltf -o b --length -3").status, 2);
    run = RunTool(dir, BuiltTool("kelc"),
                  "import " + Quote(dir.Path("scene.gltf")) + " -o " + Quote(dir.Path("c")) + " --camera 1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("names none"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.Path("c")));
}

// Models that cannot be imported leave the folder as it was (absent, or
// with its old files), exit 1 and name the model and the reason.
TEST(KelcImport, BrokenModelsAreRefusedAndLeaveTheFolderAsItWas)
{
    // A mesh of points only: nothing the engine can draw.
    const std::string pointsJson = [] {
        GltfFixture f;
        const int p = f.Floats({0, 0, 0, 1, 0, 0}, "VEC3", 2, true);
        std::string json = f.Json();
        json.insert(json.find(",\"accessors\""), ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
                                                     std::to_string(p) + "},\"mode\":0}]}],\"nodes\":[{\"mesh\":0}]");
        json.replace(json.find("\"nodes\":[]"), 10, "\"nodes\":[0]");
        return json;
    }();
    const std::string good = TestScene().Json();
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not a model", "this is not a model at all", "cannot be read"},
        {"truncated", good.substr(0, good.size() / 2), "cannot be read"},
        {"index out of range",
         [] {
             GltfFixture f;
             f.Node("q", "\"mesh\":" + std::to_string(f.Quad(0, 0, 1, f.Material(1, 1, 1))));
             std::string json = f.Json();
             // The quad's indices accessor claims more indices than its view holds.
             const size_t at = json.find("\"componentType\":5123,\"count\":6");
             json.replace(at, 30, "\"componentType\":5123,\"count\":600");
             return json;
         }(),
         "cannot be read"},
        {"points only", pointsJson, "no triangles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PutFile(dir.Path("model.gltf"), c.text);
        ToolRun run = RunTool(dir, BuiltTool("kelc"),
                              "import " + Quote(dir.Path("model.gltf")) + " -o " + Quote(dir.Path("new")));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("model.gltf"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir.Path("new")));
        fs::create_directory(dir.Path("old"));
        PutFile(dir.Path("old/model.tss"), "old script");
        run = RunTool(dir, BuiltTool("kelc"),
                      "import " + Quote(dir.Path("model.gltf")) + " -o " + Quote(dir.Path("old")));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(AsText(GetFile(dir.Path("old/model.tss"))), "old script");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("old")), fs::directory_iterator()), 1);
    }
}

TEST(KelcImport, AHugeCountIsRefusedWithoutTakingTheMachinesMemory)
{
    // Eight vertices, but a header that claims 353 billion: assimp's reader
    // sizes its arrays by the claim. Refused as unreadable, with the peak
    // memory of the import far below the many gigabytes the claim asks for.
    TempDir dir;
    PutFile(dir.Path("huge.off"), "OFF\n353535235358 6 0\n"
                                  "-0.5 -0.5 0.5\n0.5 -0.5 0.5\n-0.5 0.5 0.5\n0.5 0.5 0.5\n"
                                  "-0.5 0.5 -0.5\n0.5 0.5 -0.5\n-0.5 -0.5 -0.5\n0.5 -0.5 -0.5\n"
                                  "4 0 1 3 2\n4 2 3 5 4\n4 4 5 7 6\n4 6 7 1 0\n4 1 7 5 3\n4 6 0 2 4\n");
    const ToolRun run = RunTool(dir, BuiltTool("kelc"),
                                "import " + Quote(dir.Path("huge.off")) + " -o " + Quote(dir.Path("out")));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("huge.off: cannot be read"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.Path("out")));
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 2L * 1024 * 1024) << "peak kilobytes of a child";
}

TEST(KelcImport, NeverWritesOverAnInputAndMakesNamesUniqueWithoutRegardToCase)
{
    TempDir dir;
    // The model's buffer is named like the script the import would write.
    GltfFixture f;
    const int material = f.Material(1, 1, 1);
    f.Node("Box", "\"mesh\":" + std::to_string(f.Quad(0, 0, 1, material, "Part")));
    f.Node("box", "\"mesh\":" + std::to_string(f.Quad(3, 0, 1, material, "PART")));
    f.Node("b\\\"ox", "\"mesh\":" + std::to_string(f.Quad(6, 0, 1, material, "part")));
    PutFile(dir.Path("model.tss"), f.Buffer());
    PutFile(dir.Path("model.gltf"), f.Json("model.tss"));
    ToolRun run = RunTool(dir, BuiltTool("kelc"),
                          "import " + Quote(dir.Path("model.gltf")) + " -o " + Quote(dir.Path("")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("model.tss"), std::string::npos) << run.err;
    EXPECT_EQ(GetFile(dir.Path("model.tss")), f.Buffer());
    EXPECT_FALSE(fs::exists(dir.Path("part.mesh")));

    run = RunTool(dir, BuiltTool("kelc"), "import " + Quote(dir.Path("model.gltf")) + " -o " + Quote(dir.Path("out")));
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> lower;
    size_t meshes = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.Path("out"))) {
        std::string name = e.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(lower.insert(name).second) << name;
        if (name.size() > 5 && name.substr(name.size() - 5) == ".mesh") ++meshes;
    }
    EXPECT_EQ(meshes, 4u); // three parts and the backdrop
    ASSERT_EQ(RunTool(dir, BuiltTool("tsbc"), Quote(dir.Path("out/model.tss"))).status, 0);
    const std::string dump = DumpAt(dir, dir.Path("out"), "model", 0);
    EXPECT_NE(dump.find("\"Box\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"box_2\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"b\\\"ox\""), std::string::npos) << dump;
}

// Hostile data that assimp reads: repaired where the rest can still be
// shown, refused where the tree itself is unsound.
TEST(KelcImport, NonFinitePositionsDropTheirTrianglesAndADeepTreeIsRefused)
{
    TempDir dir;
    {
        // One corner of the quad at NaN: its triangle (0 2 3) goes, the
        // other (0 1 2) stays.
        GltfFixture f;
        const float nan = std::nanf("");
        const int p = f.Floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, nan, 1, 0}, "VEC3", 4);
        const int i = f.Indices({0, 1, 2, 0, 2, 3});
        std::string json = f.Json();
        json.insert(json.find(",\"accessors\""),
                    ",\"meshes\":[{\"name\":\"torn\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
                        std::to_string(p) + "},\"indices\":" + std::to_string(i) + "}]}]");
        json.replace(json.find("\"scenes\":[{\"nodes\":[]}]"), 23,
                     "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}]");
        PutFile(dir.Path("torn.gltf"), json);
        const ToolRun run = RunTool(dir, BuiltTool("kelc"),
                                    "import " + Quote(dir.Path("torn.gltf")) + " -o " + Quote(dir.Path("torn")));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("not a finite number are left out"), std::string::npos) << run.err;
        const ToolRun dump = RunTool(dir, BuiltTool("kelc"), "dump " + Quote(dir.Path("torn/torn.mesh")));
        EXPECT_NE(dump.out.find("faces 1\n"), std::string::npos) << dump.out;
        EXPECT_EQ(dump.out.find("nan"), std::string::npos) << dump.out;
    }
    {
        // A chain of 1,200 nodes, deeper than the import follows.
        GltfFixture f;
        const int mesh = f.Quad(0, 0, 1, f.Material(1, 1, 1));
        for (int n = 0; n < 1200; ++n) {
            f.Node("n" + std::to_string(n),
                   n + 1 < 1200 ? "\"children\":[" + std::to_string(n + 1) + "]" : "\"mesh\":" + std::to_string(mesh));
        }
        std::string json = f.Json();
        const std::string roots = "\"scenes\":[{\"nodes\":[";
        const size_t at = json.find(roots) + roots.size();
        json.replace(at, json.find(']', at) - at, "0");
        PutFile(dir.Path("deep.gltf"), json);
        const ToolRun run = RunTool(dir, BuiltTool("kelc"),
                                    "import " + Quote(dir.Path("deep.gltf")) + " -o " + Quote(dir.Path("deep")));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("deeper than"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir.Path("deep")));
    }
}

// Share of the still's pixels that differ from the backdrop's colour.
double ShownShare(const Image& image)
{
    const Rgb backdrop = PixelAt(image, 0, 0);
    size_t shown = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb p = PixelAt(image, x, y);
            shown += std::abs(p.r - backdrop.r) + std::abs(p.g - backdrop.g) + std::abs(p.b - backdrop.b) > 30;
        }
    }
    return static_cast<double>(shown) / (image.width * image.height);
}

TEST(KelcImport, RealModelsFromAssimpTestModels)
{
    TempDir dir;
    // The Collada duck from its own camera: the duck fills part of the view.
    ASSERT_EQ(ImportAndRender(dir, kModels + "/Collada/duck.dae", dir.Path("duck"), {0}), "");
    Image duck;
    ASSERT_TRUE(ReadPng(dir.Path("duck/stills/tick-0.png"), &duck));
    EXPECT_GT(ShownShare(duck), 0.05);
    EXPECT_LT(ShownShare(duck), 0.6);
    EXPECT_NE(DumpAt(dir, dir.Path("duck"), "duck", 0).find("camera=\"camera1.camera\""), std::string::npos);

    // A textured glTF box: the logo's blue and green show.
    ASSERT_EQ(ImportAndRender(dir, kModels + "/glTF2/BoxTextured-glTF/BoxTextured.gltf", dir.Path("box"), {0}), "");
    Image box;
    ASSERT_TRUE(ReadPng(dir.Path("box/stills/tick-0.png"), &box));
    bool blue = false, green = false;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const Rgb p = PixelAt(box, x, y);
            blue = blue || (p.b > p.r + 40 && p.b > 120);
            green = green || (p.g > p.r + 20 && p.g > p.b + 40);
        }
    }
    EXPECT_TRUE(blue && green) << "no logo on the box";

    // An animated 3DS file: TCB rotation keys, and the cube turns.
    ASSERT_EQ(ImportAndRender(dir, kModels + "/3DS/RotatingCube.3DS", dir.Path("cube"), {0, 600}), "");
    EXPECT_NE(AsText(GetFile(dir.Path("cube/RotatingCube.tss"))).find("Controller rotation tcb-rotation"),
              std::string::npos);
    Image before, after;
    ASSERT_TRUE(ReadPng(dir.Path("cube/stills/tick-0.png"), &before));
    ASSERT_TRUE(ReadPng(dir.Path("cube/stills/tick-600.png"), &after));
    EXPECT_GT(ShownShare(before), 0.05);
    EXPECT_NE(Compare(before, after), "") << "the cube does not turn";
}

} // namespace
