// Golden images: every folder of examples/ is a small scene with its
// sources, its steps (examples/run.sh runs them with the built tools) and
// what they must give, under expected/: stills, compared as below, and text
// (scene dumps, decompiled scripts), compared byte for byte. So the examples
// the READMEs show, the fixtures of this test and its expected stills are
// the same files.
//
// Two stills match when no more than kMaxDifferingShare of their pixels
// differ in some channel by more than kChannelTolerance: the rounding of
// another Mesa build passes, a wrong picture does not.
//
// To regenerate the expected files after a deliberate change of the
// pictures, run the suite with TOLVEX_UPDATE_GOLDEN=1 and look at every
// changed file before committing it.
#include "still_compare.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kBin = TOLVEX_BIN_DIR;
const fs::path kExamples = TOLVEX_EXAMPLES_DIR;
std::string GetText(const fs::path& file)
{
    const Bytes bytes = GetFile(file.string());
    return std::string(bytes.begin(), bytes.end());
}

// Quoted for the shell: every byte as it is.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs examples/run.sh on `example` into the new folder `out`; its status,
// and what it said on standard error in `*errors`.
int RunExample(const fs::path& example, const fs::path& out, std::string* errors = nullptr)
{
    const fs::path log = out.string() + ".log";
    const std::string command = "TOLVEX_BIN=" + Quote(kBin) + " " + Quote((kExamples / "run.sh").string()) + " " +
                                Quote(example.string()) + " " + Quote(out.string()) + " >/dev/null 2>" +
                                Quote(log.string());
    const int status = std::system(command.c_str());
    if (errors != nullptr) *errors = GetText(log);
    return status;
}

std::vector<fs::path> Examples()
{
    std::vector<fs::path> examples;
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
        if (entry.is_directory()) examples.push_back(entry.path());
    }
    std::sort(examples.begin(), examples.end());
    return examples;
}

// The files under the example's expected/, relative to it.
std::vector<fs::path> ExpectedFiles(const fs::path& example)
{
    std::vector<fs::path> files;
    const fs::path expected = example / "expected";
    if (!fs::is_directory(expected)) return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(expected)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), expected));
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool IsPng(const fs::path& file)
{
    return file.extension() == ".png";
}

// Empty when `got` is what `want` holds, else how it differs.
std::string CompareFiles(const fs::path& got, const fs::path& want)
{
    if (!fs::exists(got)) return got.string() + " was not made";
    if (!IsPng(want)) {
        const std::string text = GetText(got);
        return text == GetText(want) ? "" : "text differs; made:\n" + text;
    }
    Image gotImage, wantImage;
    if (!ReadPng(got.string(), &gotImage)) return "cannot read " + got.string();
    if (!ReadPng(want.string(), &wantImage)) return "cannot read " + want.string();
    return Compare(gotImage, wantImage);
}

// Copies the example's sources (not its expected files) to `to`.
void CopySources(const fs::path& example, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(example)) {
        if (entry.path().filename() != "expected") {
            fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive);
        }
    }
}

class GoldenImages : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(GoldenImages, EveryExampleGivesWhatItExpects)
{
    const bool update = std::getenv("TOLVEX_UPDATE_GOLDEN") != nullptr;
    const std::vector<fs::path> examples = Examples();
    ASSERT_FALSE(examples.empty()) << "no example folders in " << kExamples;
    for (const fs::path& example : examples) {
        const std::string name = example.filename().string();
        SCOPED_TRACE(name);
        const fs::path out = dir_.Root() / name;
        std::string errors;
        ASSERT_EQ(RunExample(example, out, &errors), 0) << errors;
        const std::vector<fs::path> expected = ExpectedFiles(example);
        EXPECT_FALSE(expected.empty()) << "an example shows something: put it under " << name << "/expected";
        for (const fs::path& file : expected) {
            SCOPED_TRACE(file.string());
            const fs::path want = example / "expected" / file;
            if (update && fs::exists(out / file)) {
                fs::copy_file(out / file, want, fs::copy_options::overwrite_existing);
            }
            EXPECT_EQ(CompareFiles(out / file, want), "");
        }
    }
}

// The comparison tells pictures apart: each scene with the feature it shows
// taken away (or, for the sphere, the light on the other side) does not pass
// as its expected still.
TEST_F(GoldenImages, AWrongSceneFails)
{
    struct Wrong {
        const char* example;
        const char* file;
        const char* from;
        const char* to;
        const char* still;
    };
    const Wrong wrongs[] = {
        {"lit_sphere", "scene.tss", "MoveObject -3 4 -3", "MoveObject 3 4 3", "stills/tick-0.png"},
        {"two_sided_planes", "two_sided.txt", "two-sided\n", "", "stills/tick-0.png"},
        {"transparent_over_opaque", "glass.txt", "transparent\n", "", "stills/tick-0.png"},
        {"background_stays_put", "scene.tss", "SetObjectInt object.background 1\nMoveObject 0 -20 -4",
         "MoveObject 0 -20 -4", "stills/tick-200.png"},
        // Without its rotation the pyramid at 250 is the one of tick 0.
        {"pyramid", "scene.tss", "1000  0 0 1 0", "1000  1 0 0 0", "stills/tick-250.png"},
        // A plain plane where the mirror was, and the cube map's x faces swapped.
        {"mirror_floor", "steps.txt", "--flat-mirror ", "", "stills/tick-0.png"},
        {"cube_map_sphere", "steps.txt", "px.png nx.png", "nx.png px.png", "stills/tick-0.png"},
        // Emitting every 40 ticks instead of 20: at 200 six cubes, not twelve.
        {"emitter", "scene.tss", "emitter.interval 20", "emitter.interval 40", "stills/tick-200.png"},
    };
    for (const Wrong& w : wrongs) {
        SCOPED_TRACE(w.example);
        const fs::path source = dir_.Root() / (std::string("source-") + w.example);
        CopySources(kExamples / w.example, source);
        std::string text = GetText(source / w.file);
        const size_t at = text.find(w.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(w.from), w.to);
        PutFile((source / w.file).string(), text);
        const fs::path out = dir_.Root() / (std::string("wrong-") + w.example);
        std::string errors;
        ASSERT_EQ(RunExample(source, out, &errors), 0) << errors;
        EXPECT_NE(CompareFiles(out / w.still, kExamples / w.example / "expected" / w.still), "");
    }
}

// A few pixels of the pictures that show textures, read from the stills the
// examples make, each where the geometry puts a colour: the quarters of the
// scaled image, the frame each loop mode picks, the faces a reflection map
// shows in each direction, the blocks around a dynamic cube map, and the
// red ball's reflection in the mirrors.
TEST_F(GoldenImages, TexturedPicturesShowWhatTheGeometrySays)
{
    struct Pixel {
        const char* example;
        const char* still;
        int x, y;
        uint8_t r, g, b;
    };
    const Pixel pixels[] = {
        {"textured_cube", "stills/tick-0.png", 50, 30, 224, 32, 32},      // red quarter, top left
        {"textured_cube", "stills/tick-0.png", 110, 90, 240, 208, 32},    // yellow, bottom right
        {"textured_cube", "stills/tick-1000.png", 50, 30, 32, 64, 224},   // a quarter turn later: blue
        {"animated_texture", "stills/tick-25.png", 52, 30, 32, 64, 224},  // hold: the last frame
        {"animated_texture", "stills/tick-25.png", 80, 30, 224, 32, 32},  // ping-pong: back at the first
        {"animated_texture", "stills/tick-25.png", 108, 30, 32, 64, 224}, // wrap: 5 mod 3
        {"animated_texture", "stills/tick-35.png", 80, 30, 32, 192, 32},  // ping-pong: 7 runs back to 1
        {"cube_map_sphere", "stills/tick-0.png", 80, 60, 32, 192, 32},    // the middle reflects +y
        {"cube_map_sphere", "stills/tick-0.png", 118, 60, 224, 32, 32},   // the right edge +x
        {"cube_map_sphere", "stills/tick-0.png", 42, 60, 32, 224, 224},   // the left edge -x
        {"cube_map_sphere", "stills/tick-0.png", 80, 22, 240, 208, 32},   // the top edge -z
        {"dynamic_cube_map", "stills/tick-0.png", 112, 60, 224, 32, 32},  // the red block at +x
        {"dynamic_cube_map", "stills/tick-0.png", 80, 96, 32, 64, 224},   // the blue block at +z ...
        {"dynamic_cube_map", "stills/tick-1000.png", 80, 96, 32, 50, 90}, // ... gone far away: sky
        {"mirror_floor", "stills/tick-0.png", 80, 84, 32, 48, 72},        // the floor reflects the sky ...
        {"mirror_floor", "stills/tick-500.png", 80, 84, 116, 16, 16},     // ... until the ball's image comes down
        {"mirror_square_on", "stills/tick-0.png", 103, 50, 36, 5, 5},     // the ball behind the camera
    };
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(std::string(p.example) + " " + p.still + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        const fs::path out = dir_.Root() / p.example;
        if (!fs::exists(out)) {
            std::string errors;
            ASSERT_EQ(RunExample(kExamples / p.example, out, &errors), 0) << errors;
        }
        Image image;
        ASSERT_TRUE(ReadPng((out / p.still).string(), &image));
        ASSERT_LT(p.x, image.width);
        ASSERT_LT(p.y, image.height);
        const uint8_t* got = &image.rgb[3 * (static_cast<size_t>(p.y) * image.width + p.x)];
        const uint8_t want[3] = {p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(std::abs(int(got[c]) - int(want[c])), kChannelTolerance)
                << "channel " << c << ": " << int(got[c]) << " instead of " << int(want[c]);
        }
    }
}

// The turning pyramid's two expected stills differ from each other: a still
// that stays the same while the scene moves is a fault of its own.
TEST_F(GoldenImages, TheReadmePyramidTurns)
{
    const fs::path stills = kExamples / "pyramid" / "expected" / "stills";
    Image first, later;
    ASSERT_TRUE(ReadPng((stills / "tick-0.png").string(), &first));
    ASSERT_TRUE(ReadPng((stills / "tick-250.png").string(), &later));
    EXPECT_NE(Compare(first, later), "");
}

// Stills are the same bytes run after run.
TEST_F(GoldenImages, StillsRepeat)
{
    const fs::path example = kExamples / "lit_sphere";
    ASSERT_EQ(RunExample(example, dir_.Root() / "first"), 0);
    ASSERT_EQ(RunExample(example, dir_.Root() / "second"), 0);
    for (const fs::path& file : ExpectedFiles(example)) {
        EXPECT_EQ(GetFile((dir_.Root() / "first" / file).string()), GetFile((dir_.Root() / "second" / file).string()))
            << file;
    }
}

// The emitter's scene dumps: the particles alive after the frame at each
// tick, by birth tick and alpha. Two cubes per emission at 0, 20, 40, ...;
// each tick adds -1/64 (exact in binary) to an alpha that starts at 1, so a
// cube born at b has 1 - (t - b) / 64 at t and is gone at its 65th tick.
TEST_F(GoldenImages, EmitterDumpsCountAndFade)
{
    const fs::path out = dir_.Root() / "emitter";
    std::string errors;
    ASSERT_EQ(RunExample(kExamples / "emitter", out, &errors), 0) << errors;
    struct Case {
        int tick;
        std::multiset<std::pair<int, double>> particles; // born, alpha
    };
    const Case cases[] = {
        {30, {{0, 0.53125}, {0, 0.53125}, {20, 0.84375}, {20, 0.84375}}},
        {200,
         {{140, 0.0625}, {140, 0.0625}, {160, 0.375}, {160, 0.375}, {180, 0.6875}, {180, 0.6875}, {200, 1}, {200, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        std::istringstream lines(GetText(out / ("dump-at-" + std::to_string(c.tick) + ".txt")));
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
    ASSERT_TRUE(ReadPng((out / "stills" / "tick-30.png").string(), &early));
    ASSERT_TRUE(ReadPng((out / "stills" / "tick-200.png").string(), &late));
    EXPECT_NE(Compare(early, late), "");
}

// The runner says which line of steps.txt failed, and never writes into a
// folder that exists already.
TEST_F(GoldenImages, TheRunnerNamesTheFailingStepAndKeepsExistingFolders)
{
    const fs::path source = dir_.Root() / "source";
    CopySources(kExamples / "lit_sphere", source);
    PutFile((source / "steps.txt").string(),
            "# two steps\nkelc material clay.txt -o clay.mat\n\ntsbc missing.tss -o x.TSB\n");
    std::string errors;
    EXPECT_NE(RunExample(source, dir_.Root() / "out", &errors), 0);
    EXPECT_NE(errors.find("steps.txt:4: tsbc failed"), std::string::npos) << errors;

    PutFile((source / "steps.txt").string(), "ls -l\n");
    EXPECT_NE(RunExample(source, dir_.Root() / "out2", &errors), 0);
    EXPECT_NE(errors.find("steps.txt:1: 'ls' is not one of"), std::string::npos) << errors;

    const fs::path existing = dir_.Root() / "existing";
    fs::create_directories(existing);
    PutFile((existing / "keep.txt").string(), "mine");
    EXPECT_NE(RunExample(kExamples / "lit_sphere", existing, &errors), 0);
    EXPECT_EQ(GetText(existing / "keep.txt"), "mine");
    EXPECT_FALSE(fs::exists(existing / "steps.txt"));
}

} // namespace
