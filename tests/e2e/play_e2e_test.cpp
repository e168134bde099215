// tolvex --play end to end, in an X server of its own (Xvfb, xdotool,
// ImageMagick), on a script of the test's own over the sample archive's
// meshes: it opens without the dialog at the place asked for, a save shows
// with the clock kept, a broken save is reported and survived on the last
// good scene, the fix shows, the seek keys move clock and music, Escape ends
// it with status 0.
#include "music_fixtures.h"
#include "sample_archive.h"
#include "temp_dir.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
using Pixel = std::array<int, 3>;
const Pixel kRed{0xC0, 0x30, 0x30};
const Pixel kBlue{0x30, 0x30, 0xC0};
const Pixel kYellow{0xC0, 0xC0, 0x30};
const Pixel kPurple{0xA0, 0x30, 0xC0};

bool Near(const Pixel& a, const Pixel& b, int tolerance = 12)
{
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    }
    return true;
}

// Two scenes told apart by their sky: "early" (ticks 0 to 1000) and "late"
// (1001 to `lateEnd`), whose sky is `lateSky`; `extra` ends the text.
std::string Script(const std::string& lateSky, const std::string& extra = "", int lateEnd = 20000)
{
    std::string text;
    for (const auto& [name, start, end, sky] :
         {std::tuple{"early", 0, 1000, std::string("a")}, std::tuple{"late", 1001, lateEnd, lateSky}}) {
        text += "CreateScene \"" + std::string(name) + "\"\nSetSceneStart " + std::to_string(start) + "\nSetSceneEnd " +
                std::to_string(end) + "\nSetSceneAmbient 60,60,60\n" + "LoadMaterial \"sky_" + sky +
                ".mat\"\nAddObject camera \"cam\"\nMoveObject 0 8 0\nAddObject mesh \"sky\"\n" +
                "SetObjectString mesh.name \"sky_" + sky + ".mesh\"\nSetObjectInt object.background 1\n";
    }
    return text + extra;
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        std::filesystem::create_directories(dir_.Path("scene"));
        ASSERT_TRUE(MakeSampleArchive(dir_.Path("sample"), "", 4));
    }

    // Saved as an editor saves: a temporary beside it, renamed onto it.
    void Save(const std::string& text)
    {
        const std::string temporary = dir_.Path("scene/.live.tss.tmp");
        PutFile(temporary, Bytes(text.begin(), text.end()));
        std::filesystem::rename(temporary, dir_.Path("scene/live.tss"));
    }

    void Start(const std::vector<std::string>& options)
    {
        program_.pid = fork();
        if (program_.pid == 0) {
            if (chdir(dir_.Root().c_str()) != 0) _exit(127);
            setenv("DISPLAY", x_.Display().c_str(), 1);
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", dir_.Path("audio.raw").c_str(), 1);
            const int err = open(dir_.Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            std::vector<std::string> args = {
                "tolvex",       "--play", "scene/live.tss", "--archive", "sample/tolvex.rpk",
                "--fullscreen", "--size", "640x480"};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const std::string program = BuiltTool("tolvex");
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        ASSERT_GT(program_.pid, 0);
    }

    bool Press(const std::string& key)
    {
        const std::string xdotool = "DISPLAY=" + x_.Display() + " timeout 20 xdotool ";
        const std::string focus = xdotool + "search --sync --onlyvisible --name " + Quote("^tolvex: live.tss$") +
                                  " windowfocus --sync >/dev/null 2>&1";
        return std::system(focus.c_str()) == 0 &&
               std::system((xdotool + "key " + key + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::vector<uint8_t> Screen() { return x_.Screen(dir_.Path("screen.rgb")); }
    Pixel At(int x, int y)
    {
        const std::vector<uint8_t> screen = Screen();
        if (screen.empty()) return {-1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
        return {screen[i], screen[i + 1], screen[i + 2]};
    }
    // Waits up to `limit` for the sky (the upper right corner, clear of the
    // overlay, or the point given) to show `want`.
    bool SkyShows(const Pixel& want, std::chrono::milliseconds limit, int x = kWidth - 20, int y = 20)
    {
        const auto giveUp = Clock::now() + limit;
        while (Clock::now() < giveUp) {
            if (Near(At(x, y), want)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits up to `limit` for `what` to have been said `times` times.
    bool Said(const std::string& what, int times, std::chrono::milliseconds limit)
    {
        const auto giveUp = Clock::now() + limit;
        while (Clock::now() < giveUp && Count(what) < times) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Count(what) >= times;
    }
    bool Running() { return waitpid(program_.pid, nullptr, WNOHANG) == 0; }
    std::string Err() const { return AsText(GetFile(dir_.Path("stderr"))); }
    int Count(const std::string& what) const
    {
        const std::string err = Err();
        int n = 0;
        for (size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
        return n;
    }

    TempDir dir_;
    XServer x_{kWidth, kHeight};
    Child program_;
};

TEST_F(PlayTest, SavesShowWithTheClockKeptBrokenOnesAreSurvivedAndEscapeEndsIt)
{
    Save(Script("c"));
    // From 600: two seconds of the first scene, time enough to see it on a
    // loaded machine.
    Start({"--from", "600", "--watch"});
    ASSERT_TRUE(SkyShows(kRed, std::chrono::seconds(10))) << "no first scene at --from 600\n" << Err();
    ASSERT_TRUE(SkyShows(kBlue, std::chrono::seconds(3))) << "the clock does not run on into the second scene";

    // A change shows within 2 s, and in the second scene: the clock was not
    // set back to --from or 0, where the first one would show.
    Save(Script("d"));
    EXPECT_TRUE(SkyShows(kYellow, std::chrono::seconds(2))) << Err();
    EXPECT_EQ(Count("tolvex: reloaded"), 1) << Err();

    // A line that does not compile: named with its file and line, the last
    // good scene plays on, the window shows the error in a red panel.
    Save(Script("d", "Bogus 1 2 3\n"));
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < giveUp && Count("scene/live.tss:21:") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count("scene/live.tss:21: "), 1) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Near(At(kWidth - 20, 20), kYellow)) << "the last good scene is gone";
    const Pixel panel = At(12, kHeight - 12);
    EXPECT_TRUE(panel[0] > 2 * panel[1] && panel[0] > 2 * panel[2]) << "no error shown in the window";

    // An error of the engine's (a mesh that is not there): the same.
    Save(Script("d", "AddObject mesh \"gone\"\nSetObjectString mesh.name \"no_such.mesh\"\n"));
    const auto giveUp2 = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < giveUp2 && Count("no_such.mesh") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count("Mesh file \"no_such.mesh\" not found"), 1) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Near(At(kWidth - 20, 20), kYellow)) << "the last good scene is gone";

    // The fix shows, and the error goes.
    Save(Script("e"));
    EXPECT_TRUE(SkyShows(kPurple, std::chrono::seconds(2))) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Near(At(12, kHeight - 12), kPurple)) << "the error is still shown";
    EXPECT_EQ(Count("tolvex: reloaded"), 2) << Err();

    ASSERT_TRUE(Press("Escape"));
    EXPECT_EQ(program_.Wait(std::chrono::seconds(3)), 0) << "Escape does not end it with status 0";
}

// The Sync lines of the script take their keys from the table --sync
// names, and with --watch a save of the table (in a folder of its own)
// reloads: a table without the kick the line asks for is named at the Sync
// line, the one saved with it plays.
TEST_F(PlayTest, TheSyncTableGivesTheSyncLinesTheirKeysAndASaveOfItReloads)
{
    std::filesystem::create_directories(dir_.Path("music"));
    const std::string table = dir_.Path("music/m.sync.txt");
    PutFile(table, TextBytes("0 section intro\n1200 snare 64\n"));
    // Lines 21 to 25: a group of the late scene (which starts at 1001)
    // keyed on the kicks.
    Save(Script("c", "AddObject group \"g\"\nController opacity linear-float\nKeys opacity\n"
                     "    Sync kick 0 1000 -1 0 | +0 1\nEnd\n"));
    Start({"--from", "1100", "--watch", "--sync", "music/m.sync.txt"});
    ASSERT_TRUE(Said("scene/live.tss:24: no kick event in ticks 0 to 1000 of this scene", 1, std::chrono::seconds(10)))
        << Err();
    EXPECT_TRUE(Running());
    const Pixel before = At(kWidth - 20, 20);
    EXPECT_FALSE(Near(before, kRed) || Near(before, kBlue)) << "a scene plays without its keys";

    // Saved as our tools save: a temporary beside it, renamed onto it.
    const std::string temporary = table + ".tmp-1a2B3c";
    PutFile(temporary, TextBytes("0 section intro\n1200 snare 64\n1300 kick 64\n"));
    std::filesystem::rename(temporary, table);
    EXPECT_TRUE(Said("tolvex: reloaded", 1, std::chrono::seconds(3))) << Err();
    // A scene plays (the early one where the empty timeline held the clock
    // at its end, the late one at --from): no longer black.
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    Pixel sky = At(kWidth - 20, 20);
    while (Clock::now() < giveUp && !Near(sky, kRed) && !Near(sky, kBlue)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sky = At(kWidth - 20, 20);
    }
    EXPECT_TRUE(Near(sky, kRed) || Near(sky, kBlue)) << "no scene plays\n" << Err();
    EXPECT_EQ(Count("no kick event"), 1) << Err();
    ASSERT_TRUE(Press("Escape"));
    EXPECT_EQ(program_.Wait(std::chrono::seconds(3)), 0);
}

TEST_F(PlayTest, AtTheEndThePictureHoldsAndTheOverlaySaysSo)
{
    // The late scene ends at 1300: three and a half seconds after --from 600.
    Save(Script("c", "", 1300));
    Start({"--from", "600"});
    ASSERT_TRUE(SkyShows(kRed, std::chrono::seconds(10))) << Err();
    ASSERT_TRUE(Said("tolvex: end of the timeline at tick 1300: the picture holds", 1, std::chrono::seconds(8)))
        << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), kBlue)) << "the last picture is not held";
    // The panel over the top of the picture, dark, with its line of text.
    const std::vector<uint8_t> screen = Screen();
    ASSERT_FALSE(screen.empty());
    const auto pixel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
        return Pixel{screen[i], screen[i + 1], screen[i + 2]};
    };
    EXPECT_TRUE(Near(pixel(12, 12), {0x11, 0x11, 0x43}, 16)) << "no panel over the sky";
    int ink = 0;
    for (int y = 8; y < 40; ++y) {
        for (int x = 0; x < kWidth; ++x) ink += Near(pixel(x, y), {0xFF, 0xFF, 0xBF}, 24) ? 1 : 0;
    }
    EXPECT_GT(ink, 400) << "no text in the panel";
    EXPECT_EQ(Count("end of the timeline"), 1) << "said once\n" << Err();
    ASSERT_TRUE(Press("Escape"));
    EXPECT_EQ(program_.Wait(std::chrono::seconds(3)), 0);
}

TEST_F(PlayTest, WithLoopTheEndStartsAgainFromFrom)
{
    Save(Script("c", "", 1300));
    Start({"--from", "600", "--loop"});
    ASSERT_TRUE(SkyShows(kRed, std::chrono::seconds(10))) << Err();
    ASSERT_TRUE(SkyShows(kBlue, std::chrono::seconds(5), kWidth / 2, kHeight / 2)) << Err();
    ASSERT_TRUE(Said("tolvex: end of the timeline at tick 1300: again from 600", 1, std::chrono::seconds(4))) << Err();
    EXPECT_TRUE(SkyShows(kRed, std::chrono::milliseconds(1500), kWidth / 2, kHeight / 2)) << "not back at --from";
    EXPECT_TRUE(Said("again from 600", 2, std::chrono::seconds(6))) << "it loops once only\n" << Err();
    EXPECT_EQ(Count("the picture holds"), 0) << Err();
    EXPECT_TRUE(Running());
    ASSERT_TRUE(Press("Escape"));
    EXPECT_EQ(program_.Wait(std::chrono::seconds(3)), 0);
}

TEST_F(PlayTest, TheSeekKeysMoveClockAndMusicTogether)
{
    // The sample's music is a module in the archive.
    const Bytes module = TinyModule(); // 7.68 s
    PutFile(dir_.Path("music.mod"), module);
    ASSERT_TRUE(MakeSampleArchive(dir_.Path("sample"), dir_.Path("music.mod"), 4));
    Save(Script("c"));
    Start({"--from", "600", "--music", ".\\z_Velmar.it"});
    ASSERT_TRUE(SkyShows(kRed, std::chrono::seconds(10))) << Err();

    const std::regex line(R"(tolvex: from tick (\d+) to (\d+) \(([\d.]+) s\), music at ([\d.]+) s)");
    const struct {
        const char* key;
        int moved; // ticks
    } cases[] = {{"Right", 200}, {"Right", 200}, {"Left", -200}, {"shift+Left", -2000}, {"Right", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const int before = Count("tolvex: from tick");
        ASSERT_TRUE(Press(c.key));
        const auto giveUp = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < giveUp && Count("tolvex: from tick") == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string err = Err();
        const size_t last = err.rfind("tolvex: from tick");
        ASSERT_NE(last, std::string::npos) << err;
        std::smatch m;
        const std::string tail = err.substr(last, err.find('\n', last) - last);
        ASSERT_TRUE(std::regex_search(tail, m, line)) << tail;
        const int from = std::stoi(m[1]);
        const int to = std::stoi(m[2]);
        EXPECT_EQ(to - from, std::max(c.moved, -from)) << tail;
        // The music stands where the clock does, within the follow controller's 50 ms.
        EXPECT_NEAR(std::stod(m[4]), to / 200.0, 0.05) << tail;
    }
    ASSERT_TRUE(Press("Escape"));
    EXPECT_EQ(program_.Wait(std::chrono::seconds(3)), 0);
}

} // namespace
