// tolvex-capture as a user runs it, on scripts put together in the test.
#include "archive_writer.h"
#include "rpk/archive_format.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

// Runs the built tolvex-capture through the shell and compares its exit status, standard output
// and standard error with what is expected. Script text is compiled by tsbc into a temporary
// folder, as loose files or as entries of an archive, and the tool is then pointed at that folder.
// The statuses keep the outcomes apart: 0 for a dump, 1 for bad content, 2 for bad options. The
// expected dumps are literal text, so a change in the dump's format or in a default value shows
// here.
const std::string kCapture = std::string(TOLVEX_BIN_DIR) + "/tolvex-capture";
// Put into the command line unquoted, so the path of the build folder has to be a single shell
// word.
const std::string kTsbc = std::string(TOLVEX_BIN_DIR) + "/tsbc";

// `arguments` goes to the shell as written, so callers quote paths and backslashes themselves.
// Each run overwrites the files stdout and stderr in `dir`.
ToolRun Capture(const TempDir& dir, const std::string& arguments)
{
    return RunTool(dir, kCapture, arguments);
}

// The script `text` compiled by tsbc into `dir`/`name`; its bytes.
Bytes Compile(const TempDir& dir, const std::string& name, const std::string& text)
{
    // The source stays beside its result: intro.TSB is compiled from intro.TSB.tss.
    const std::string source = dir.Path(name + ".tss");
    PutFile(source, text);
    const std::string target = dir.Path(name);
    const std::string command = kTsbc + " " + Quote(source) + " -o " + Quote(target);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns bytes. After a failed compile the test goes on with whatever the target
    // holds, or with no bytes if there is none.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return GetFile(target);
}

// A scene [0, 400] with a camera, a point light, a parent with two children
// (one hidden), a background sibling turned half round, and an object moved
// by a linear position controller from 0 at tick 0 to (100, 200, 300) at
// tick 1000.
const char kIntroScript[] = R"(
CreateScene "intro"
SetSceneStart 0
SetSceneEnd 400
SetSceneAmbient 0,128,255
AddObject camera "cam"
SetObjectFloat camera.fov 0.5
AddObject light "sun"
SetObjectInt light.kind point
AddObject group "parent"
SetObjectX 1.5
SetObjectZ -2
Descend
    AddObject group "child"
    SetObjectScale 2 2 2
    AddObject group "child \"2\""
    SendObjectMessage hide
Ascend
AddObject group "sibling"
SetObjectRotation 0 1 0 0
SetObjectInt object.background 1
AddObject group "mover"
Controller position linear-vector
Keys position
    0     0    0    0
    1000  100  200  300
End
)";

// Two more scenes: one [401, 800] with a camera only, one without objects.
const char kSecondScript[] = R"(
CreateScene "second"
SetSceneStart 401
SetSceneEnd 800
AddObject camera "view"
CreateScene "bare"
SetSceneStart 900
SetSceneEnd 950
)";

// The dump of kIntroScript up to the mover, whose position depends on the tick. Indentation is two
// spaces a level. The ambient 0,128,255 comes out divided by 255, so 128 reads 0.501961; the
// background object has pass=1 and the hidden one visible=0. The backslashes before the inner
// quotes are part of the output.
const char kIntroHead[] =
    "scene \"intro\" list=main start=0 end=400 ambient=0,0.501961,1,1 camera=\"cam\"\n"
    "  2 \"cam\" pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1 fov=0.5 aspect=1.33333 near=0.5 far=1000\n"
    "  1 \"sun\" pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1 kind=1\n"
    "  0 \"parent\" pos=1.5,0,-2 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1\n"
    "    0 \"child\" pos=0,0,0 rot=1,0,0,0 scale=2,2,2 pass=2 visible=1\n"
    "    0 \"child \\\"2\\\"\" pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=0\n"
    "  0 \"sibling\" pos=0,0,0 rot=0,1,0,0 scale=1,1,1 pass=1 visible=1\n";
const char kSecondScenes[] =
    "scene \"second\" list=main start=401 end=800 ambient=0,0,0,1 camera=\"view\"\n"
    "  2 \"view\" pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1 fov=0.785398 aspect=1.33333 near=0.5 far=1000\n"
    "scene \"bare\" list=main start=900 end=950 ambient=0,0,0,1 camera=-\n";

// The last line of the intro tree. It returns a std::string, which is also what lets the tests
// join it with + between the two char arrays.
std::string MoverLine(const std::string& pos)
{
    return "  0 \"mover\" pos=" + pos + " rot=1,0,0,0 scale=1,1,1 pass=2 visible=1\n";
}

// Compiles both scripts anew for each test, since gtest builds a new fixture object, and so a new
// folder, every time.
class CaptureToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Compile(dir, "intro.TSB", kIntroScript);
        std::filesystem::create_directories(dir.Path("more"));
        Compile(dir, "more/second.TSB", kSecondScript);
    }
    std::string Scripts() const
    {
        // The single quotes keep the shell from eating the backslashes. The second script lies on
        // disk as more/second.TSB, so the tool has to find it from its backslash name.
        return "--dir " + Quote(dir.Root().string()) + " --script '.\\intro.TSB' --script '.\\more\\second.TSB'";
    }
    TempDir dir;
};

TEST_F(CaptureToolTest, DumpScenesPrintsEveryTreeAsTheScriptsLeftIt)
{
    const ToolRun run = Capture(dir, Scripts() + " --dump-scenes");
    ASSERT_EQ(run.status, 0) << run.err;
    // No tick has been played, so the mover is still at the origin although its controller is
    // already attached.
    EXPECT_EQ(run.out, kIntroHead + MoverLine("0,0,0") + kSecondScenes);
}

TEST_F(CaptureToolTest, DumpAtPlaysTheTimelineToExactlyTheTick)
{
    // The mover's position is the tick times (100, 200, 300) / 1000, so tick 50 gives 5,10,15. At
    // 25 frames a second a frame is 8 ticks, which makes 200 ticks a second. At 60 a frame is 10/3
    // ticks: the 39th step lands on 130, and only a further step to 131 itself gives 13.1 and not
    // 13.
    struct Case {
        const char* options;
        const char* moverPos;
    };
    const Case cases[] = {
        {"--dump-at 50", "5,10,15"},
        {"--dump-at 0", "0,0,0"},
        {"--fps 25 --dump-at 30", "3,6,9"}, // frames at 0, 8, 16, 24, then 30
        {"--fps 60 --dump-at 131", "13.1,26.2,39.3"},
        // Past the scene's end the next scene plays; intro stays as its last
        // frame (tick 400) left it.
        {"--dump-at 600", "40,80,120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Capture(dir, Scripts() + " " + c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kIntroHead + MoverLine(c.moverPos) + kSecondScenes);
    }
}

TEST_F(CaptureToolTest, TheDemosOwnScriptsComeFromItsArchive)
{
    // Holds the archive in a folder apart from the fixture's loose scripts, so those cannot be
    // picked up instead.
    TempDir demo;
    // Every entry is compiled to the same script.TSB. This works because Compile returns the bytes
    // before the next call overwrites the file, and a braced list is evaluated from left to right.
    auto entry = [&demo](const char* name, const char* text) {
        return ArchiveInput{name, Compile(demo, "script.TSB", text)};
    };
    std::vector<ArchiveInput> inputs = {
        entry(".\\tolvex_load.TSB", "CreateScene \"tolvex_load.max\"\nSetSceneEnd 100\n"
                                    "AddObject camera \"cam\"\nAddObject group \"maker\"\n"),
        entry(".\\tolvex_a.TSB", "CreateScene \"part a\"\nSetSceneEnd 500\nAddObject camera \"cam\"\n"),
        // Objects added without a scene of their own go to the loading scene,
        // which the loading phase leaves as the target after each script.
        entry(".\\tolvex_b.TSB", "AddObject group \"stray\"\n"),
        entry(".\\tolvex_a_ovr.TSB", "CreateScene \"title\"\nSetSceneEnd 200\nAddObject camera \"cam\"\n"),
    };
    // The other scripts of the demo hold only End, so they add nothing to the expected dump.
    for (const char* name : {".\\tolvex_c.TSB", ".\\tolvex_d.TSB", ".\\tolvex_e.TSB", ".\\tolvex_b_ovr.TSB",
                             ".\\tolvex_c_ovr.TSB", ".\\tolvex_d_ovr.TSB", ".\\tolvex_e_ovr.TSB"}) {
        inputs.push_back(entry(name, "End\n"));
    }
    const auto archive = BuildArchive(inputs, true);
    ASSERT_TRUE(archive.has_value());
    demo.Write("tolvex.rpk", *archive);

    // Without --script the tool takes its scripts from tolvex.rpk.
    const ToolRun run = Capture(demo, "--dir " + Quote(demo.Root().string()) + " --dump-scenes");
    ASSERT_EQ(run.status, 0) << run.err;
    // The loading scene is left out of the dump, and with it the stray object. The scene from the
    // _ovr script is in the overlay list, the one from tolvex_a in the main list.
    EXPECT_EQ(
        run.out,
        "scene \"part a\" list=main start=0 end=500 ambient=0,0,0,1 camera=\"cam\"\n"
        "  2 \"cam\" pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1 fov=0.785398 aspect=1.33333 near=0.5 far=1000\n"
        "scene \"title\" list=overlay start=0 end=200 ambient=0,0,0,1 camera=\"cam\"\n"
        "  2 \"cam\" pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1 fov=0.785398 aspect=1.33333 near=0.5 "
        "far=1000\n");
}

TEST_F(CaptureToolTest, ATreeThreeHundredThousandLevelsDeepIsDumpedAndTornDown)
{
    // Each object the only child of the one before. The dump indents up to
    // depth 64 and states the depth past it, so it grows with the object
    // count; the tool then destroys the tree at exit.
    constexpr int kDepth = 300000;
    std::string text = "CreateScene \"deep\"\nSetSceneLength 10\n";
    char line[64];
    for (int i = 1; i <= kDepth; ++i) {
        // Zero padding gives all names the same width, so a search for n000063 cannot hit part of
        // a longer number. No Ascend follows, so the script ends 300000 levels down.
        std::snprintf(line, sizeof line, "AddObject group \"n%06d\"\nDescend\n", i);
        text += line;
    }
    Compile(dir, "deep.TSB", text);
    const ToolRun run = Capture(dir, "--dir " + Quote(dir.Root().string()) + " --script deep.TSB --dump-scenes");
    // This covers the teardown too: a crash while the tree is destroyed at exit would not give
    // status 0.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string fields = " pos=0,0,0 rot=1,0,0,0 scale=1,1,1 pass=2 visible=1\n";
    const std::string widest(128, ' ');
    // Object n sits at depth n with 2n spaces before it: 126 for the 63rd and 128 for the 64th.
    // From the 65th on the indent stays at 128 and the depth is written out.
    const std::string expectedAround64 = widest.substr(0, 126) + "0 \"n000063\"" + fields + widest + "0 \"n000064\"" +
                                         fields + widest + "depth=65 0 \"n000065\"" + fields;
    EXPECT_NE(run.out.find(expectedAround64), std::string::npos);
    EXPECT_TRUE(run.out.ends_with(widest + "depth=300000 0 \"n300000\"" + fields));
    // One line for each object and one for the scene.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), kDepth + 1);
    // The longest line is 204 characters: 128 of indent, 13 for the depth, 11 for type and name,
    // 52 for the fields with the line break.
    EXPECT_LT(run.out.size(), size_t{kDepth} * 256); // indented by depth, it would take 27 GB
}

// An archive that cannot serve, and a script entry the library refuses as
// damaged, are named for what they are, not told as a missing script.
TEST_F(CaptureToolTest, ADamagedArchiveOrEntryIsNamedAsDamaged)
{
    const Bytes script = Compile(dir, "script.TSB", "CreateScene \"s\"\nSetSceneEnd 10\nAddObject camera \"cam\"\n");
    // Two entries, so that the cut archive loses b and still has a whole a, the script asked for.
    // The tool must refuse the archive all the same.
    const std::vector<ArchiveInput> inputs = {{".\\a.TSB", script}, {".\\b.TSB", script}};
    Bytes cut = *BuildArchive(inputs, false);
    cut.resize(cut.size() - 2); // the last entry's bytes run past the end
    Bytes badEntry = *BuildArchive(inputs, true);
    // The field 20 bytes into the first record is the offset of that entry's data, whose first
    // four bytes give the decoded size.
    const uint32_t data = GetU32LE(&badEntry[RecordOffset(0) + 20]);
    PutU32LE(&badEntry[data], GetU32LE(&badEntry[data]) + 1); // its stream claims one byte more
    const struct {
        const char* what;
        Bytes archive;
        std::string message;
    } cases[] = {
        {"records left out", cut,
         "tolvex-capture: The archive \"" + dir.Path("tolvex.rpk") + "\" is damaged: 1 of 2 records left out\n"},
        {"entry damaged", badEntry,
         "Bad script \".\\a.TSB\": its archive entry is damaged (its stored bytes do "
         "not decode to its size)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("tolvex.rpk", c.archive);
        // No loose a.TSB exists in the folder, so only the archive can supply it.
        const ToolRun run = Capture(dir, "--dir " + Quote(dir.Root().string()) + " --script '.\\a.TSB' --dump-scenes");
        EXPECT_EQ(run.status, 1);
        // The codec's timing lines may stand beside it.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // This is how the message for a missing script begins.
        EXPECT_EQ(run.err.find("Error opening"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CaptureToolTest, ContentErrorsEndWithStatusOneAndTheirMessage)
{
    // A scene without a camera can be dumped, as "bare" shows, but playing it to a tick is an
    // error.
    Compile(dir, "dark.TSB", "CreateScene \"dark\"\nSetSceneEnd 100\nAddObject group \"thing\"\n");
    // The doubled backslash leaves \x01 in the script text, and the message has to spell the name
    // the same way.
    Compile(dir, "odd.TSB", "CreateScene \"odd\"\nAddObject 9 \"x\\x01\"\n");
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {" --script missing.TSB --dump-scenes", "Error opening script file missing.TSB\n"},
        {" --script dark.TSB --dump-at 10", "no camera in scene: \"dark\"\n"},
        {" --script odd.TSB --dump-scenes",
         "CreateObject: undefined object type: 9, object \"x\\x01\" (script \"odd.TSB\", instruction at offset 7)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = Capture(dir, "--dir " + Quote(dir.Root().string()) + c.arguments);
        EXPECT_EQ(run.status, 1);
        // Compared whole, so nothing else may be printed beside the message.
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CaptureToolTest, UsageErrorsExitWithStatusTwo)
{
    // No case names a content folder, and most add a valid output option so that the fault meant
    // is the only one. The rates 201 and 201/1 lie just above the 200 ticks a second, 1/2 lies
    // below one frame a second, and --from 10 --to 10 is an empty range.
    const char* const cases[] = {
        "--dump-scenes --frobnicate",
        "--at 10 --dump-scenes",
        "",
        "--dump-scenes --dump-at 5",
        "--dump-at",
        "--dump-at -1",
        "--dump-at 12x",
        "--size 640 --dump-scenes",
        "--size 0x480 --dump-scenes",
        "--size 640x --dump-scenes",
        "--fps 0 --dump-scenes",
        "--fps 201 --dump-scenes",
        "--fps 1/0 --dump-scenes",
        "--fps 60000/1001x --dump-scenes",
        "--fps 201/1 --dump-scenes",
        "--fps 1/2 --dump-scenes",
        "--fps /1001 --dump-scenes",
        "--script",
        "--video a.mp4 --size 641x480",
        "--video a.mp4 --at 5 --out stills",
        "--wav a.wav --dump-scenes",
        "--from 5 --dump-scenes",
        "--to 5 --at 5 --out stills",
        "--video a.mp4 --from 10 --to 10",
        "--wav a.wav --to -1",
        "--video",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = Capture(dir, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: tolvex-capture"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CaptureToolTest, TheWindowSizeReachesTheCameras)
{
    Compile(dir, "wide.TSB", "CreateScene \"wide\"\nSetSceneEnd 10\nAddObject camera \"cam\"\n");
    const ToolRun run = Capture(dir, "--dir " + Quote(dir.Root().string()) +
                                         " --size 320x200 --script wide.TSB --dump-scenes");
    ASSERT_EQ(run.status, 0) << run.err;
    // 320 / 200 is 1.6, where the default is 1.33333. The space after 1.6 keeps a longer number
    // from matching.
    EXPECT_NE(run.out.find(" fov=0.785398 aspect=1.6 near=0.5 "), std::string::npos) << run.out;
}

} // namespace
