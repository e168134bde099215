// The demo's own content (content/), as the build packs it into
// bin/tolvex.rpk: reproducible, complete, five main scenes with their
// overlays tiling the timeline, and stills that match the stored ones.
//
// The stills live in tests/data/golden/content. After a deliberate change of
// the content, regenerate them with
//     TOLVEX_UPDATE_GOLDEN=1 build/bin/content_tests
// (with a display, e.g. under Xvfb) and look at every one before committing.
#include "still_compare.h"
#include "timeline.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

namespace {

const std::string kContent = std::string(TOLVEX_SOURCE_DIR) + "/content";
const std::string kArchive = BuiltTool("tolvex.rpk");
const std::string kGoldenDir = std::string(TOLVEX_TEST_DATA) + "/golden/content";
const char* const kScripts[] = {"tolvex_load",  "tolvex_a",     "tolvex_b",     "tolvex_c",
                                "tolvex_d",     "tolvex_e",     "tolvex_a_ovr", "tolvex_b_ovr",
                                "tolvex_c_ovr", "tolvex_d_ovr", "tolvex_e_ovr"};

ToolRun MakeArchive(const TempDir& dir, const std::string& sources, const std::string& out)
{
    return RunTool(dir, Quote(sources + "/make_archive.sh"),
                   Quote(TOLVEX_BIN_DIR) + " " + Quote(out) + " " + Quote(TOLVEX_TITLE_FONT) + " " +
                       Quote(TOLVEX_MUSIC_MODULE) + " " + Quote(TOLVEX_MUSIC_SYNC));
}

TEST(ContentArchive, IsTheSameOnEveryBuild)
{
    TempDir dir;
    for (const char* name : {"first.rpk", "second.rpk"}) {
        const ToolRun run = MakeArchive(dir, kContent, dir.Path(name));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const Bytes built = GetFile(kArchive);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(GetFile(dir.Path("first.rpk")), built);
    EXPECT_EQ(GetFile(dir.Path("second.rpk")), built);
}

// What the compiled scripts in the archive name, decompiled, checked against
// its entries the way the engine looks names up (search paths included).
TEST(ContentArchive, HoldsEveryResourceTheCompiledScriptsName)
{
    TempDir dir;
    std::string texts;
    for (const char* name : kScripts) {
        const std::string entry = std::string(".\\") + name + ".TSB";
        const std::string tsb = dir.Path(std::string(name) + ".TSB"), tss = dir.Path(std::string(name) + ".tss");
        const ToolRun cat = RunTool(dir, Quote(BuiltTool("rpk")), "cat " + Quote(kArchive) + " " + Quote(entry));
        ASSERT_EQ(cat.status, 0) << entry;
        dir.Write(std::string(name) + ".TSB", Bytes(cat.out.begin(), cat.out.end()));
        ASSERT_EQ(RunTool(dir, Quote(BuiltTool("tsbc")), "--decompile " + Quote(tsb) + " -o " + Quote(tss)).status, 0);
        texts += " " + Quote(tss);
    }
    const ToolRun check = RunTool(dir, Quote(kContent + "/check_references.sh"),
                                  Quote(BuiltTool("rpk")) + " " + Quote(BuiltTool("kelc")) + " " + Quote(kArchive) +
                                      texts);
    EXPECT_EQ(check.status, 0) << check.err;

    // The same check fails on an archive that lacks one mesh.
    const std::string lacking = dir.Path("lacking.rpk");
    ASSERT_EQ(RunTool(dir, "bash",
                      "-c " + Quote("cd " + Quote(dir.Path("")) + " && mkdir parts && " + Quote(BuiltTool("rpk")) +
                                    " extract " + Quote(kArchive) +
                                    " parts && rm parts/meshes/vase.mesh && cd parts && args=() && " +
                                    "while IFS= read -r f; do n=${f#./}; args+=(\"$n=.\\\\${n//\\//\\\\}\"); "
                                    "done < <(find . -type f | sort) && " +
                                    Quote(BuiltTool("rpk")) + " pack ../lacking.rpk \"${args[@]}\""))
                  .status,
              0);
    const ToolRun missing = RunTool(dir, Quote(kContent + "/check_references.sh"),
                                    Quote(BuiltTool("rpk")) + " " + Quote(BuiltTool("kelc")) + " " + Quote(lacking) +
                                        texts);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("tolvex_d.tss:"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("\"vase.mesh\""), std::string::npos) << missing.err;
}

// A fault in a source stops the build with the file and line that hold it,
// and leaves no archive behind.
TEST(ContentArchive, AFaultySourceNamesItsFileAndLine)
{
    struct Fault {
        const char* file;
        const char* from;
        const char* to;
        const char* message; // a regular expression on standard error
    };
    const Fault faults[] = {
        {"scripts/tolvex_c.tss", "MoveObject 13 0 45", "MoveObjekt 13 0 45", "tolvex_c\\.tss:[0-9]+:"},
        {"scripts/tolvex_b.tss", "\"knot_big.mesh\"", "\"knot_huge.mesh\"",
         "tolvex_b\\.tss:[0-9]+: \"knot_huge\\.mesh\""},
        {"meshes.list", "--material gold.mat", "--material brass.mat", "knot_small.*brass\\.mat"},
        {"meshes.list", "--cells 72", "--cells many", "meshes\\.list:[0-9]+: contentgen"},
        {"materials/gold.txt", "shininess 0.5", "shininess lots", "gold\\.txt:[0-9]+:"},
        {"materials/chrome.txt", "\"night.tex\"", "\"nite.tex\"", "knot_big.*\"nite\\.tex\""},
        {"textures.list", "--seed 1207 --low", "--seed 1207 --lo", "textures\\.list:[0-9]+: contentgen"},
        // The lists are read as words, never run as shell code.
        {"meshes.list", "--cells 72", "--cells $(touch ran)", "meshes\\.list:[0-9]+: only \\$font"},
        {"textures.list", "--frames ${shimmer[@]}", "--frames ${shimmers[@]}",
         "textures\\.list:[0-9]+: no frames line named 'shimmers'"},
        {"textures.list", "--text \"TOLVEX\"", "--text \"TOLVEX", "textures\\.list:[0-9]+: unbalanced quotes"},
        // A script's Sync lines: a fault after one is named at its own
        // source line, and a Sync line that names nothing is refused.
        {"scripts/tolvex_a.tss", "    MoveObject -19 0 22", "    MoveObjekt -19 0 22",
         "tolvex_a\\.tss:130: unknown command"},
        {"scripts/tolvex_a.tss", "Sync snare 3072", "Sync snares 3072", "tolvex_a\\.tss:82: no snares event"},
        {"scripts/tolvex_a.tss", "Sync kick 3072 7680 -1", "Sync kick 3072 7680 1",
         "tolvex_a\\.tss:114: a Sync row starts with"},
        // What rpk refuses reaches the build's output.
        {"textures.list", "entry terrain.jpg", "entry terrain.jpg\nentry Terrain.jpg",
         "images\\\\Terrain\\.jpg: the demo cannot tell it from"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.file + std::string(": ") + f.to);
        TempDir dir;
        const std::string copy = dir.Path("content");
        std::filesystem::copy(kContent, copy, std::filesystem::copy_options::recursive);
        const std::string path = copy + "/" + f.file;
        std::string text = AsText(GetFile(path));
        const size_t at = text.find(f.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(f.from), f.to);
        std::filesystem::remove(path);
        dir.Write("content/" + std::string(f.file), Bytes(text.begin(), text.end()));
        const ToolRun run = MakeArchive(dir, copy, dir.Path("out.rpk"));
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(std::regex_search(run.err, std::regex(f.message))) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.rpk")));
    }
}

struct SceneLine {
    std::string name, list, camera;
    long start = 0, end = 0;
};

std::vector<SceneLine> DumpedScenes(const std::string& dump)
{
    std::vector<SceneLine> scenes;
    const std::regex line(R"re(^scene "([^"]*)" list=(\w+) start=(-?\d+) end=(-?\d+) \S+ camera=(\S+))re");
    std::istringstream in(dump);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line)) {
            scenes.push_back({m[1], m[2], m[5], std::stol(m[3]), std::stol(m[4])});
        }
    }
    return scenes;
}

TEST(ContentScenes, FiveMainScenesAndTheirOverlaysTileTheTimeline)
{
    TempDir dir;
    const ToolRun run = RunTool(dir, Quote(BuiltTool("tolvex-capture")),
                                "--dir " + Quote(TOLVEX_BIN_DIR) + " --dump-scenes");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<SceneLine> scenes = DumpedScenes(run.out);
    ASSERT_EQ(scenes.size(), 10u) << run.out;
    for (size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i].name);
        EXPECT_EQ(scenes[i].list, i < 5 ? "main" : "overlay");
        EXPECT_NE(scenes[i].camera, "-");
        EXPECT_LT(scenes[i].start, scenes[i].end);
    }
    EXPECT_EQ(scenes[0].start, 0);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(scenes[i].start, scenes[i - 1].end + 1) << scenes[i].name << " after " << scenes[i - 1].name;
    }
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scenes[5 + i].start, scenes[i].start) << scenes[5 + i].name << " over " << scenes[i].name;
        EXPECT_EQ(scenes[5 + i].end, scenes[i].end) << scenes[5 + i].name << " over " << scenes[i].name;
    }
    // The scenes follow the music's sections: the first main scene takes the
    // intro and section a, each other one its own section, and the last ends
    // with the music.
    const auto& sections = music_timeline::kSections;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scenes[i].start, sections[i == 0 ? 0 : i + 1].StartTick()) << scenes[i].name;
        EXPECT_EQ(scenes[i].end + 1, sections[i + 1].EndTick()) << scenes[i].name;
    }
}

// One tick inside each main scene (with its overlay), and the loading scene
// half way through loading: its bar filled to the middle.
TEST(ContentStills, MatchTheStoredStills)
{
    const int ticks[] = {1500, 9000, 15000, 21000, 28000};
    TempDir dir;
    std::string at;
    for (int tick : ticks) at += " --at " + std::to_string(tick);
    const std::string common = "--dir " + Quote(TOLVEX_BIN_DIR) + " --size 320x240 --fps 10";
    ToolRun run = RunTool(dir, Quote(BuiltTool("tolvex-capture")), common + at + " --out " + Quote(dir.Path("stills")));
    ASSERT_EQ(run.status, 0) << run.err;

    // After five of the ten content scripts the program has moved "maker"
    // by 80; this script does the same to the loading scene.
    dir.Write("half.tss", [] {
        const std::string text = "SelectScene \"tolvex_load.max\"\nMoveObject 80 0 0\n";
        return Bytes(text.begin(), text.end());
    }());
    ASSERT_EQ(RunTool(dir, Quote(BuiltTool("tsbc")), Quote(dir.Path("half.tss")) + " -o " + Quote(dir.Path("half.TSB")))
                  .status,
              0);
    run = RunTool(dir, Quote(BuiltTool("tolvex-capture")),
                  common + " --script '.\\tolvex_load.TSB' --script " + Quote(dir.Path("half.TSB")) +
                      " --at 100 --out " + Quote(dir.Path("loading")));
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::pair<std::string, std::string>> stills; // made, stored
    for (int tick : ticks) {
        const std::string file = "tick-" + std::to_string(tick) + ".png";
        stills.emplace_back(dir.Path("stills/" + file), kGoldenDir + "/" + file);
    }
    stills.emplace_back(dir.Path("loading/tick-100.png"), kGoldenDir + "/loading-half.png");

    const bool update = std::getenv("TOLVEX_UPDATE_GOLDEN") != nullptr;
    for (const auto& [made, stored] : stills) {
        SCOPED_TRACE(stored);
        if (update) {
            std::filesystem::create_directories(kGoldenDir);
            std::filesystem::copy_file(made, stored, std::filesystem::copy_options::overwrite_existing);
        }
        Image got, want;
        ASSERT_TRUE(ReadPng(made, &got));
        ASSERT_TRUE(ReadPng(stored, &want));
        EXPECT_EQ(Compare(got, want), "");
    }
    // The scenes differ from each other, so a still of the wrong scene fails.
    for (size_t i = 1; i < stills.size(); ++i) {
        Image a, b;
        ASSERT_TRUE(ReadPng(stills[i - 1].first, &a));
        ASSERT_TRUE(ReadPng(stills[i].first, &b));
        EXPECT_NE(Compare(a, b), "") << stills[i].first;
    }
}

double MeanBrightness(const Image& image)
{
    double sum = 0;
    for (uint8_t v : image.rgb) sum += v;
    return image.rgb.empty() ? 0 : sum / (255.0 * static_cast<double>(image.rgb.size()));
}

// The cuts land on the downbeat with the new scene on screen: the frame in
// which the next overlay is selected shows that overlay alone, and each
// overlay starts with a white flash, so 40 ms after the downbeat the picture
// is at least half as bright as two seconds later. The drop at 15.36 s, a
// cut within the first scene, is measured the same way. The one fade, into
// the breakdown at 69.12 s, is black on the downbeat and lit again later.
TEST(ContentCuts, LandOnTheHitWithTheNewSceneOnScreen)
{
    const int hits[] = {3072, 7680, 18432, 24576};
    const int fade = 13824;
    const int in40ms = 8, twoSeconds = 400;
    TempDir dir;
    std::string at;
    for (int tick : hits) at += " --at " + std::to_string(tick + in40ms) + " --at " + std::to_string(tick + twoSeconds);
    at += " --at " + std::to_string(fade) + " --at " + std::to_string(fade + twoSeconds);
    const ToolRun run = RunTool(dir, Quote(BuiltTool("tolvex-capture")),
                                "--dir " + Quote(TOLVEX_BIN_DIR) + " --size 160x120 --fps 25" + at + " --out " +
                                    Quote(dir.Path("stills")));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto brightness = [&](int tick) {
        Image image;
        EXPECT_TRUE(ReadPng(dir.Path("stills/tick-" + std::to_string(tick) + ".png"), &image)) << tick;
        return MeanBrightness(image);
    };
    for (int tick : hits) {
        SCOPED_TRACE("the cut at tick " + std::to_string(tick));
        const double later = brightness(tick + twoSeconds);
        EXPECT_GT(later, 0.05);
        EXPECT_GE(brightness(tick + in40ms), later / 2);
    }
    EXPECT_LT(brightness(fade), 0.01);
    EXPECT_GT(brightness(fade + twoSeconds), 0.05);
}

// Particles in a scene dump: the emitters name them by a hexadecimal count.
size_t ParticlesIn(const std::string& dump, const std::string& scene)
{
    const std::regex particle(R"re(^  3 "[0-9A-Fa-f]+" )re");
    size_t count = 0;
    bool inScene = false;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("scene ", 0) == 0)
            inScene = line.rfind("scene \"" + scene + "\"", 0) == 0;
        else if (inScene && std::regex_search(line, particle))
            ++count;
    }
    return count;
}

// The emitters look the same at 25 and at 200 frames a second: the engine
// emits once a frame, so intervals and bursts are chosen to fall on ticks
// that both rates draw. Each scene is run on its own (with the loading
// script, which sets the search paths) to keep 200 frames a second short.
TEST(ContentEmitters, LookTheSameAtAnyFrameRate)
{
    struct Case {
        const char* script;
        const char* scene;
        int tick;
    };
    const Case cases[] = {
        {"tolvex_c", "hall", 18400},  // the lantern's sparks in the snare roll
        {"tolvex_d", "glass", 20500}, // the goblet's sparks
        {"tolvex_e", "home", 26000},  // the embers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        size_t counts[2] = {};
        const char* const rates[2] = {"25", "200"};
        for (int i = 0; i < 2; ++i) {
            TempDir dir;
            const ToolRun run =
                RunTool(dir, Quote(BuiltTool("tolvex-capture")),
                        "--dir " + Quote(TOLVEX_BIN_DIR) + " --script '.\\tolvex_load.TSB' --script '.\\" + c.script +
                            ".TSB' --size 64x48 --fps " + rates[i] + " --dump-at " + std::to_string(c.tick));
            ASSERT_EQ(run.status, 0) << run.err;
            counts[i] = ParticlesIn(run.out, c.scene);
        }
        EXPECT_GE(counts[0], 8u) << "at 25 frames a second";
        EXPECT_LT(std::abs(double(counts[0]) - double(counts[1])), 0.3 * double(std::max(counts[0], counts[1])))
            << counts[0] << " particles at 25 frames a second, " << counts[1] << " at 200";
    }
}

// The picture answers the music's own events: in the knots the knot swells
// on the kicks that the music's sync table lists, and is back at its size
// half a beat later.
TEST(ContentSync, TheKnotSwellsOnTheMusicsKicks)
{
    const std::string table = AsText(GetFile(TOLVEX_MUSIC_SYNC));
    std::istringstream in(table);
    int kick = -1;
    for (std::string line; std::getline(in, line);) {
        int tick = 0;
        char kind[16] = {};
        if (std::sscanf(line.c_str(), "%d %15s", &tick, kind) == 2 && std::strcmp(kind, "kick") == 0 && tick >= 8448) {
            kick = tick;
            break;
        }
    }
    ASSERT_GT(kick, 0) << table;
    const auto knotScale = [&](int tick) {
        TempDir dir;
        const ToolRun run =
            RunTool(dir, Quote(BuiltTool("tolvex-capture")),
                    "--dir " + Quote(TOLVEX_BIN_DIR) +
                        " --script '.\\tolvex_load.TSB' --script '.\\tolvex_b.TSB' --size 64x48 --fps 25 --dump-at " +
                        std::to_string(tick));
        EXPECT_EQ(run.status, 0) << run.err;
        std::smatch m;
        const std::regex knot(R"re(\n  3 "knot" [^\n]* scale=([-0-9.e]+),)re");
        return std::regex_search(run.out, m, knot) ? std::stod(m[1]) : -1.0;
    };
    EXPECT_NEAR(knotScale(kick), 1.07, 0.001) << "on the kick at " << kick;
    EXPECT_NEAR(knotScale(kick + 48), 1.0, 0.001) << "half a beat later";
}

} // namespace
