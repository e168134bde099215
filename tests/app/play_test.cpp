// The play mode's plain parts: its command line, where the keys move the
// clock, the overlay's text, and which saves reload, once.
#include "app/play_keys.h"
#include "app/play_load.h"
#include "app/play_options.h"
#include "app/play_overlay.h"
#include "app/play_watch.h"
#include "platform/window_messages.h"
#include "sync_lines.h"
#include "tsbc.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

// Puts the program name and the play switch in front, so a case lists just what a user types after
// them. The vector is taken by value, so the insert leaves the caller's list alone, and the
// pointers stay good because the cases pass string literals.
bool Parse(std::vector<const char*> args, PlayOptions* options, std::string* error)
{
    args.insert(args.begin(), {"tolvex", "--play"});
    return ParsePlayOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// One PlayOptions goes through three parses in a row, so the later ones also show that a value
// from an earlier command line does not linger.
TEST(PlayOptionsTest, TheCommandLineGivesEveryOptionItsValueAndDefaults)
{
    PlayOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"scenes/a.tss"}, &o, &error)) << error;
    EXPECT_EQ(o.scripts, std::vector<std::string>{"scenes/a.tss"});
    EXPECT_EQ(o.dir, "scenes") << "resources beside the first script";
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.from, 0);
    EXPECT_FALSE(o.watch || o.loop || o.fullscreen);
    EXPECT_EQ(o.sync, "") << "no sync table";

    // Both script kinds appear together, with the extension in either case, and their order and
    // spelling must come through unchanged. The options follow the scripts and are all away from
    // their defaults.
    ASSERT_TRUE(Parse({"a.tss", "b_ovr.TSB", "--dir", "d", "--archive", "x.rpk", "--size", "320x200", "--from", "1200",
                       "--fullscreen", "--music", ".\\m.it", "--sync", "m.sync.txt", "--watch", "--loop"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.scripts, (std::vector<std::string>{"a.tss", "b_ovr.TSB"}));
    EXPECT_EQ(o.dir, "d");
    EXPECT_EQ(o.archive, "x.rpk");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    EXPECT_EQ(o.from, 1200);
    EXPECT_EQ(o.music, ".\\m.it");
    EXPECT_EQ(o.sync, "m.sync.txt");
    EXPECT_TRUE(o.watch && o.loop && o.fullscreen);
    // The object still holds dir "d" from the parse before. Getting "." here means the folder is
    // worked out again from the script's name, which has no folder part.
    ASSERT_TRUE(Parse({"a.tss"}, &o, &error));
    EXPECT_EQ(o.dir, ".") << "a script named without a folder";
}

TEST(PlayOptionsTest, ABadCommandLineSaysWhatIsWrong)
{
    // Each `says` is a part of the message, not the whole of it. The size cases cover a missing
    // height, a zero width and trailing text after a valid WxH; the --from cases cover a negative
    // number and digits followed by a letter.
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{}, "no script"},
        {{"--watch"}, "no script"},
        {{"a.tss", "--size", "800"}, "--size takes WxH"},
        {{"a.tss", "--size", "0x600"}, "--size takes WxH"},
        {{"a.tss", "--size", "800x600x32"}, "--size takes WxH"},
        {{"a.tss", "--from", "-5"}, "--from takes"},
        {{"a.tss", "--from", "12a"}, "--from takes"},
        {{"a.tss", "--dir"}, "--dir needs a value"},
        {{"a.tss", "--sync"}, "--sync needs a value"},
        {{"a.tss", "--loud"}, "unknown option --loud"},
    };
    for (const auto& c : cases) {
        // Options and error are made new for each case, so a message left by one case cannot
        // satisfy the next.
        PlayOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, &o, &error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Case does not matter for either question. The overlay mark is the ending "_ovr" before the
// extension: "ovr.tss" lacks the underscore and is a main script.
TEST(PlayOptionsTest, ScriptKindsGoByName)
{
    EXPECT_TRUE(IsScriptText("x/live.tss"));
    EXPECT_TRUE(IsScriptText("LIVE.TSS"));
    EXPECT_FALSE(IsScriptText("live.TSB"));
    EXPECT_TRUE(IsOverlayScript("content/tolvex_a_ovr.tss"));
    EXPECT_TRUE(IsOverlayScript("A_OVR.TSB"));
    EXPECT_FALSE(IsOverlayScript("tolvex_a.tss"));
    EXPECT_FALSE(IsOverlayScript("ovr.tss"));
}

// A .tss script is compiled with the sync table given for its Sync lines;
// without one its Sync line is named with the file and line.
TEST(PlayScriptTest, TextIsCompiledWithTheSyncTable)
{
    TempDir dir;
    const std::string head =
        "CreateScene \"a\"\nAddObject group \"g\"\nController opacity linear-float\nKeys opacity\n";
    dir.Write("live.tss", TextBytes(head + "    Sync kick 0 100 +0 1 | +5 0\nEnd\n"));
    // Kicks at 20 and 60 both lie in the Sync line's range of 0 to 100. Each gives a key of 1 at
    // +0 and a key of 0 at +5, hence 20 1, 25 0, 60 1 and 65 0 in the expected script.
    const tsbc::SyncTableResult table = tsbc::ReadSyncTable("20 kick 64\n60 kick 64\n", "m.sync.txt");
    ASSERT_TRUE(table.Ok()) << table.error;
    CompiledScript script;
    std::string error;
    ASSERT_TRUE(ReadPlayScript(dir.Path("live.tss"), "scene/live.tss", &table.table, &script, &error)) << error;
    // The same scene with its keys written out by hand. It is compiled under another name, so
    // equal bytes also mean that the script's name does not reach the output.
    const tsbc::CompileResult expected = tsbc::Compile(head + "20 1\n25 0\n60 1\n65 0\nEnd\n", "x.tss");
    ASSERT_TRUE(expected.Ok());
    EXPECT_EQ(script.bytes, expected.bytes);

    // The same file with a null table must fail. The message uses the name passed as second
    // argument, not the path in the temporary folder.
    EXPECT_FALSE(ReadPlayScript(dir.Path("live.tss"), "scene/live.tss", nullptr, &script, &error));
    EXPECT_EQ(error, "scene/live.tss:5: Sync needs the music's sync table (give it with --sync TABLE)");
}

// The arrows move 200 ticks, or 2000 with shift, and stop at 0: 1400 - 2000 and 100 - 200 both
// give 0. Home goes to the --from value, not to 0. The page keys look for the nearest start before
// or after the current scene's start, by time and not by place in the list: from the scene at
// 1000, back is 0 and forward is 2500.
TEST(PlayKeysTest, EachKeyMovesTheClockWhereItSays)
{
    // Main scenes from 0, 1000 and 2500 (in list order, not sorted); the
    // clock at 1400 in the second; --from 300.
    const std::vector<int32_t> starts = {1000, 0, 2500};
    // Page Up at 1400 goes to 0 and not to 1000, so it goes by the scene's start and not by the
    // clock. In the first scene it stays at 0, while Page Down in the last one gives kNoSeek, as
    // does a key that is no seek key.
    const struct {
        int32_t key;
        bool shift;
        int32_t clock;
        int32_t currentStart;
        int32_t want;
    } cases[] = {
        {kKeyRight, false, 1400, 1000, 1600},
        {kKeyLeft, false, 1400, 1000, 1200},
        {kKeyRight, true, 1400, 1000, 3400},
        {kKeyLeft, true, 1400, 1000, 0},
        {kKeyLeft, false, 100, 0, 0},
        {kKeyHome, false, 1400, 1000, 300},
        {kKeyPageDown, false, 1400, 1000, 2500},
        {kKeyPageUp, false, 1400, 1000, 0},
        {kKeyPageUp, false, 3000, 2500, 1000},
        {kKeyPageUp, false, 50, 0, 0},
        {kKeyPageDown, false, 2600, 2500, kNoSeek},
        {kKeySpace, false, 1400, 1000, kNoSeek},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SeekTarget(c.key, c.shift, c.clock, 300, c.currentStart, starts), c.want)
            << "key " << c.key << " shift " << c.shift << " at " << c.clock;
    }
}

// Tick 1234 shown as 6.17 s means 200 ticks to the second. A missing overlay scene is shown as
// "-", and 59.94 is cut to one decimal place.
TEST(PlayOverlayTest, TheOverlayGivesClockScenesAndRateAndTheEnd)
{
    OverlayState state;
    EXPECT_TRUE(OverlayInfoLines(state).empty()) << "nothing without F1";
    state.infoShown = true;
    state.tick = 1234;
    state.mainScene = "valley";
    state.fps = 59.94;
    state.paused = true;
    const std::vector<std::string> lines = OverlayInfoLines(state);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "tick 1234  6.17 s  paused");
    EXPECT_EQ(lines[1], "scene \"valley\"");
    EXPECT_EQ(lines[2], "overlay -");
    EXPECT_EQ(lines[3], "59.9 fps");
    // The end notice does not depend on the info lines: with them off it is the one line that
    // remains.
    state.infoShown = false;
    state.atEnd = true;
    ASSERT_EQ(OverlayInfoLines(state).size(), 1u);
    EXPECT_NE(OverlayInfoLines(state)[0].find("end of the timeline"), std::string::npos);
}

// At width 12, "command 'Foo'" would take 13 characters, so it is broken at the blank. A word
// longer than the width is cut hard: 20 letters at width 8 give pieces of 8, 8 and 4.
TEST(PlayOverlayTest, LongTextIsBrokenAtBlanksAndAtItsOwnLineBreaks)
{
    EXPECT_EQ(WrapText("a.tss:3: unknown command 'Foo'", 12),
              (std::vector<std::string>{"a.tss:3:", "unknown", "command", "'Foo'"}));
    EXPECT_EQ(WrapText("one\ntwo", 40), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(WrapText("abcdefghijklmnopqrst", 8), (std::vector<std::string>{"abcdefgh", "ijklmnop", "qrst"}));
}

TEST(PlayWatchTest, OnlyScenesFilesCountAsSaves)
{
    for (const char* path :
         {"d/live.tss", "d/A.TSB", "d/m/ship.mesh", "d/clay.mat", "d/sky.tex", "d/i.PNG", "d/i.jpg", "d/i.jpeg"}) {
        EXPECT_TRUE(CountsAsSave(path)) << path;
    }
    // A known extension is not enough: a name with a leading dot is refused even when it ends in
    // .mesh. The other paths have an unknown ending or none.
    for (const char* path :
         {"d/.live.tss.swp", "d/live.tss~", "d/4913", "d/err.txt", "d/clay.txt", "d/ship.obj", "d/.hidden.mesh", "d"}) {
        EXPECT_FALSE(CountsAsSave(path)) << path;
    }
}

// With a leading dot and the last suffix taken off, the rest must itself count as a save:
// ".live.tss.tmp" stands for "live.tss". "notes.txt.tmp" leaves a kind that does not count, and
// "..tss.x" leaves ".tss", which has no name before its extension.
TEST(PlayWatchTest, TheTemporariesOfSavesAreKnownByTheNameTheyStandFor)
{
    for (const char* path : {"d/.live.tss.tmp", "d/crate.mesh.tmp-1a2B3c", "d/sky.TEX.new", "d/.a.tsb.swp"}) {
        EXPECT_TRUE(IsSaveTemporary(path)) << path;
    }
    for (const char* path : {"d/live.tss", "d/4913", "d/.swap.swp", "d/notes.txt.tmp", "d/.tss", "d/..tss.x"}) {
        EXPECT_FALSE(IsSaveTemporary(path)) << path;
    }
}

// Real files in a real folder are watched, but the time handed to the watch is made up, so the
// settling waits are tested without sleeping. `dir` is declared before `watch`, so the watch is
// destroyed first, while its folder still exists.
class WatchedFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // The subfolder and the first script are made before the watch starts: one is then a
        // folder it finds at the start, and the creation of the other is no save to be counted.
        std::filesystem::create_directories(dir.Path("sub"));
        dir.Write("live.tss", Bytes{'a'});
        std::string error;
        ASSERT_TRUE(watch.Start({dir.Root().string()}, &error)) << error;
    }
    // The reloads a save gives: the watch asked after the save at a time
    // `now`, then over the next second as a frame loop would ask.
    // `firstDue` (when given) is the ask at which the first reload came.
    int ReloadsAfter(const std::function<void()>& save, int* firstDue = nullptr)
    {
        save();
        int reloads = 0;
        // The window has to be longer than both kSettle and kStaleTemporary, or a save that is
        // held back would be counted as no reload at all.
        for (int ms = 0; ms <= 1000; ms += 10) {
            if (!watch.SaveDue(start + std::chrono::milliseconds(ms))) continue;
            if (reloads++ == 0 && firstDue != nullptr) *firstDue = ms;
        }
        // The last ask was at start + 1 s, so a step of 2 s keeps the watch's time moving forward
        // and puts a gap between one save and the next.
        start += std::chrono::seconds(2);
        return reloads;
    }
    // Uses plain write calls so that each part reaches the file as a write of its own, which a
    // buffered stream could merge into one. Callers pass O_TRUNC to replace the content or
    // O_APPEND to add to it; a missing file is created. It returns void because the ASSERT macros
    // need that, and a failed one leaves just this helper.
    static void WriteInParts(const std::string& path, const std::vector<std::string>& parts, int flags)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
        ASSERT_GE(fd, 0);
        for (const std::string& part : parts)
            ASSERT_EQ(write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
        close(fd);
    }

    TempDir dir;
    PlayWatch watch;
    PlayTime start = std::chrono::steady_clock::now();
};

TEST_F(WatchedFolder, EverySaveReloadsOnceAndWhatIsNoSaveReloadsNothing)
{
    const std::string live = dir.Path("live.tss");
    int firstDue = -1;
    EXPECT_EQ(ReloadsAfter(
                  [&] {
                      WriteInParts(dir.Path(".live.tss.tmp"), {"new"}, O_TRUNC);
                      std::filesystem::rename(dir.Path(".live.tss.tmp"), live);
                  },
                  &firstDue),
              1)
        << "a save by rename";
    EXPECT_LE(firstDue, 10) << "a save by rename is whole: it needs no settling";
    EXPECT_EQ(ReloadsAfter(
                  [&] {
                      WriteInParts(live, {"one ", "two ", "three"}, O_TRUNC);
                  },
                  &firstDue),
              1)
        << "three writes";
    EXPECT_GE(firstDue, kSettle.count()) << "writes settle first";
    EXPECT_EQ(ReloadsAfter([&] {
                  WriteInParts(live, {"one "}, O_TRUNC);
                  WriteInParts(live, {"two "}, O_APPEND);
                  WriteInParts(live, {"three"}, O_APPEND);
              }),
              1)
        << "three writes, each with its own open and close";
    EXPECT_EQ(ReloadsAfter([&] {
                  std::filesystem::remove(live);
                  WriteInParts(live, {"again"}, O_TRUNC);
              }),
              1)
        << "deleted and made again";
    EXPECT_EQ(ReloadsAfter([&] { std::filesystem::remove(live); }), 1) << "deleted: the load then reports it";
    EXPECT_EQ(ReloadsAfter([&] { WriteInParts(dir.Path("sub/ship.mesh"), {"m"}, O_TRUNC); }), 1) << "below the folder";
    // The folder and the file in it are both made before the watch is asked again, so a file
    // written right after its folder must not be missed.
    EXPECT_EQ(ReloadsAfter([&] {
                  std::filesystem::create_directories(dir.Path("new"));
                  WriteInParts(dir.Path("new/clay.mat"), {"m"}, O_TRUNC);
              }),
              1)
        << "in a folder made after the watch began";
    EXPECT_EQ(ReloadsAfter([&] {
                  WriteInParts(dir.Path("notes.txt"), {"x"}, O_TRUNC);
                  WriteInParts(dir.Path(".swap.swp"), {"x"}, O_TRUNC);
              }),
              0)
        << "files that are no scene's";
    EXPECT_EQ(ReloadsAfter([] {}), 0) << "nothing changed";

    // A save by rename of several files (as kelc import commits): the first
    // renamed while the second's temporary still waits makes no reload yet.
    WriteInParts(dir.Path("b.mesh.tmp-2"), {"b"}, O_TRUNC);
    EXPECT_EQ(ReloadsAfter(
                  [&] {
                      WriteInParts(dir.Path("a.mesh.tmp-1"), {"a"}, O_TRUNC);
                      std::filesystem::rename(dir.Path("a.mesh.tmp-1"), dir.Path("a.mesh"));
                  },
                  &firstDue),
              1);
    EXPECT_GE(firstDue, kStaleTemporary.count()) << "a temporary not renamed holds the save back";
    // b.mesh.tmp-2 still lies in the folder. Having gone stale once it must not hold back this
    // save too, or the bound of 10 ms at the end would fail.
    WriteInParts(dir.Path("d.mesh.tmp-4"), {"d"}, O_TRUNC);
    EXPECT_EQ(ReloadsAfter(
                  [&] {
                      WriteInParts(dir.Path("c.mesh.tmp-3"), {"c"}, O_TRUNC);
                      std::filesystem::rename(dir.Path("c.mesh.tmp-3"), dir.Path("c.mesh"));
                      // The watch asked in between, as a frame would.
                      EXPECT_FALSE(watch.SaveDue(start));
                      std::filesystem::rename(dir.Path("d.mesh.tmp-4"), dir.Path("d.mesh"));
                  },
                  &firstDue),
              1)
        << "the last rename ends the save";
    EXPECT_LE(firstDue, 10);
}

// The sync table (of no kind that counts as a save) counts once named,
// saved in place or by rename, and its temporary holds the save back; a
// file beside it of the same kind does not count.
TEST_F(WatchedFolder, AFileNamedToAlsoCountReloadsAsASaveDoes)
{
    const std::string table = dir.Path("sub/m.sync.txt");
    WriteInParts(table, {"0 kick 64\n"}, O_TRUNC);
    EXPECT_EQ(ReloadsAfter([&] { WriteInParts(table, {"1 kick 64\n"}, O_TRUNC); }), 0) << "not named yet";
    // The path is spelled in a roundabout way on purpose: it must be matched to the same file as
    // sub/m.sync.txt, not compared letter by letter.
    watch.AlsoCount(dir.Path("sub/../sub/m.sync.txt"));
    EXPECT_EQ(ReloadsAfter([&] { WriteInParts(table, {"2 kick 64\n"}, O_TRUNC); }), 1) << "saved in place";
    EXPECT_EQ(ReloadsAfter([&] {
                  WriteInParts(table + ".tmp-1a2B3c", {"3 kick 64\n"}, O_TRUNC);
                  std::filesystem::rename(table + ".tmp-1a2B3c", table);
              }),
              1)
        << "saved by rename";
    EXPECT_EQ(ReloadsAfter([&] { WriteInParts(dir.Path("sub/other.sync.txt"), {"x"}, O_TRUNC); }), 0)
        << "another file of its kind";
    int firstDue = -1;
    // This temporary is never renamed. The mesh saved below by rename would be due within 10 ms by
    // itself, so the long wait comes from the table's temporary.
    WriteInParts(table + ".tmp-2", {"4 kick 64\n"}, O_TRUNC);
    EXPECT_EQ(ReloadsAfter(
                  [&] {
                      WriteInParts(dir.Path("a.mesh.tmp-1"), {"a"}, O_TRUNC);
                      std::filesystem::rename(dir.Path("a.mesh.tmp-1"), dir.Path("a.mesh"));
                  },
                  &firstDue),
              1);
    EXPECT_GE(firstDue, kStaleTemporary.count()) << "the table's temporary holds the save back";
}

// Time is passed in, so nothing here waits. A true answer from Due uses up the pending save, which
// is why each EXPECT_TRUE changes the state for the checks after it.
TEST(SaveSettlerTest, ABurstOfWritesSettlesOnceAfterItsLastWriteRenamesAlmostAtOnce)
{
    using std::chrono::milliseconds;
    const PlayTime t0{};
    SaveSettler settler;
    EXPECT_FALSE(settler.Due(t0));
    EXPECT_EQ(settler.UntilDue(t0), milliseconds::max()) << "nothing waits";

    settler.Changed(t0, false);
    settler.Changed(t0 + milliseconds(50), false);
    EXPECT_FALSE(settler.Due(t0 + milliseconds(100))) << "still within the burst";
    // The wait counts from the last write, at 50 ms. By 100 ms, 50 ms of it have passed, which
    // leaves kSettle - 50 ms.
    EXPECT_EQ(settler.UntilDue(t0 + milliseconds(100)), kSettle - milliseconds(50));
    EXPECT_TRUE(settler.Due(t0 + milliseconds(50) + kSettle));
    EXPECT_FALSE(settler.Due(t0 + std::chrono::seconds(5))) << "once";

    // A file renamed into place is whole: it waits only for the renames of
    // the same commit.
    const PlayTime t1 = t0 + std::chrono::seconds(10);
    settler.Changed(t1, true);
    settler.Changed(t1 + milliseconds(1), true);
    EXPECT_EQ(settler.UntilDue(t1 + milliseconds(1)), kRenameSettle);
    // The second rename, 1 ms after the first, began the short wait again, so the first one's time
    // is too early by that 1 ms.
    EXPECT_FALSE(settler.Due(t1 + kRenameSettle));
    EXPECT_TRUE(settler.Due(t1 + milliseconds(1) + kRenameSettle));
    EXPECT_FALSE(settler.Due(t1 + kSettle)) << "once";

    // A rename amid writes of the same burst (another file still being
    // written) waits for the writes.
    const PlayTime t2 = t1 + std::chrono::seconds(10);
    settler.Changed(t2, false);
    settler.Changed(t2 + milliseconds(5), true);
    EXPECT_FALSE(settler.Due(t2 + milliseconds(5)));
    // Due at the write's time plus kSettle: the rename 5 ms later neither shortens that wait nor
    // begins it again.
    EXPECT_TRUE(settler.Due(t2 + kSettle));
    EXPECT_FALSE(settler.Due(t2 + kSettle + milliseconds(1))) << "once, and the next burst starts afresh";
    // A rename alone gets the short wait again, so the write of the burst before must leave
    // nothing behind that asks for kSettle.
    settler.Changed(t2 + milliseconds(500), true);
    EXPECT_TRUE(settler.Due(t2 + milliseconds(500) + kRenameSettle));
}

} // namespace
