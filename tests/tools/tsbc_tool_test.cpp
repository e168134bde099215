// The tsbc command as a scene maker runs it.
#include "temp_dir.h"
#include "tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// The tests start the built binary as a process, so what they check is its exit status, its two
// output streams and the files it leaves.
const std::string kTsbc = std::string(TOLVEX_BIN_DIR) + "/tsbc";

// `arguments` is a single stretch of command line, not a list, so callers put each path through
// Quote before joining it in.
ToolRun Tsbc(const TempDir& dir, const std::string& arguments)
{
    return RunTool(dir, kTsbc, arguments);
}

const char* const kScene = "CreateScene \"intro\"\n"
                           "SetSceneLength 2000\n"
                           "AddObject camera \"cam\"\n"
                           "Controller position linear-vector\n"
                           "Keys position linear-vector\n"
                           "    0   0 0 0\n"
                           "    400 10 0 -5\n"
                           "End\n";

TEST(TsbcTool, CompilesAFileAndDecompilesItBackToTheSameBytes)
{
    TempDir dir;
    const std::string source = dir.Write("intro.tss", TextBytes(kScene));
    ToolRun compile = Tsbc(dir, Quote(source) + " -o " + Quote(dir.Path("intro.TSB")));
    ASSERT_EQ(compile.status, 0) << compile.err;
    const Bytes compiled = GetFile(dir.Path("intro.TSB"));
    // This has to stop the test on failure, since taking the first four bytes of a shorter buffer
    // would read past its end.
    ASSERT_GE(compiled.size(), 36u);
    EXPECT_EQ(AsText(Bytes(compiled.begin(), compiled.begin() + 4)), "TSBC");

    ToolRun decompile = Tsbc(dir, "--decompile " + Quote(dir.Path("intro.TSB")));
    ASSERT_EQ(decompile.status, 0) << decompile.err;
    EXPECT_THAT(decompile.out, ::testing::HasSubstr("Keys position linear-vector\n"));

    // The text from -o compiles to the same bytes; without -o the output
    // takes the input's name with .TSB.
    ASSERT_EQ(Tsbc(dir, "--decompile " + Quote(dir.Path("intro.TSB")) + " -o " + Quote(dir.Path("back.tss"))).status,
              0);
    EXPECT_EQ(AsText(GetFile(dir.Path("back.tss"))), decompile.out);
    ToolRun again = Tsbc(dir, Quote(dir.Path("back.tss")));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(GetFile(dir.Path("back.TSB")), compiled);
}

TEST(TsbcTool, ABadFileFailsWithFileLineErrorsAndLeavesNoOutput)
{
    TempDir dir;
    const std::string source = dir.Write("bad.tss", TextBytes("CreateScene \"a\"\nMoveObject 1\nBogus\n"));
    const std::string target = dir.Path("bad.TSB");
    ToolRun run = Tsbc(dir, Quote(source) + " -o " + Quote(target));
    EXPECT_EQ(run.status, 1);
    // The message starts with the script's path just as it was given on the command line, then the
    // line number.
    EXPECT_THAT(run.err, ::testing::HasSubstr(source + ":2: MoveObject takes 3 arguments, got 1\n"));
    EXPECT_THAT(run.err, ::testing::HasSubstr(source + ":3: unknown command 'Bogus'\n"));
    EXPECT_FALSE(std::filesystem::exists(target));

    // An existing output stays as it was, and no temporary file is left.
    PutFile(target, TextBytes("old"));
    EXPECT_EQ(Tsbc(dir, Quote(source) + " -o " + Quote(target)).status, 1);
    EXPECT_EQ(AsText(GetFile(target)), "old");
    // Counts over both failed runs, as neither is followed by any clearing of the folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        files += entry.path().filename().string().find(".tmp-") != std::string::npos;
    }
    EXPECT_EQ(files, 0u);
}

TEST(TsbcTool, RefusesWhatItCannotReadOrDecompile)
{
    TempDir dir;
    // The name ends in .TSB but the five bytes are no script, so the refusal must come from the
    // content.
    const std::string junk = dir.Write("junk.TSB", TextBytes("short"));
    ToolRun notScript = Tsbc(dir, "--decompile " + Quote(junk) + " -o " + Quote(dir.Path("junk.tss")));
    EXPECT_EQ(notScript.status, 1);
    EXPECT_THAT(notScript.err, ::testing::HasSubstr("not a compiled script"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("junk.tss")));

    ToolRun missing = Tsbc(dir, Quote(dir.Path("nothing.tss")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, ::testing::HasSubstr("cannot read"));

    // Write runs while the arguments are being built, so the script exists before the tool starts.
    // The text looked for is the output's path, which an error about a.tss alone would not
    // contain.
    ToolRun noDirectory = Tsbc(dir, Quote(dir.Write("a.tss", TextBytes("End\n"))) + " -o " +
                                        Quote(dir.Path("no/such/dir/a.TSB")));
    EXPECT_EQ(noDirectory.status, 1);
    EXPECT_THAT(noDirectory.err, ::testing::HasSubstr("no/such/dir/a.TSB"));

    // A faulty command line ends with the same status 1 as a script that fails to compile.
    EXPECT_EQ(Tsbc(dir, "").status, 1);
    EXPECT_EQ(Tsbc(dir, "--bogus x").status, 1);
}

} // namespace

namespace {

// --sync gives the music's events to the script's Sync lines; without it,
// or with a table that is none, nothing is written and the fault is named.
TEST(TsbcTool, SyncLinesTakeTheirKeysFromTheTableThatSyncNames)
{
    TempDir dir;
    const std::string table = dir.Write("m.sync.txt", TextBytes("0 section intro\n40 kick 64\n90 kick 32\n"));
    // Each kick gives two keys. The one at offset -1 is 1 whatever the volume; the starred one
    // follows it, 2 x 64/64 = 2 at tick 40 and 2 x 32/64 = 1 at tick 90.
    const std::string synced = dir.Write("synced.tss", TextBytes("CreateScene \"a\"\n"
                                                                 "AddObject group \"g\"\n"
                                                                 "Controller opacity linear-float\n"
                                                                 "Keys opacity\n"
                                                                 "    Sync kick 0 100 -1 1 | +0* 2\n"
                                                                 "End\n"));
    // Kicks at 40 (volume 64) and 90 (32): 39 1, 40 2, 89 1, 90 1.
    const std::string plain = dir.Write("plain.tss", TextBytes("CreateScene \"a\"\n"
                                                               "AddObject group \"g\"\n"
                                                               "Controller opacity linear-float\n"
                                                               "Keys opacity\n"
                                                               "    39 1\n    40 2\n    89 1\n    90 1\n"
                                                               "End\n"));
    // Equal bytes mean that a Sync line leaves no trace of itself: the result is that of keys
    // written by hand. The section row of the table adds no key.
    const ToolRun withTable = Tsbc(dir,
                                   Quote(synced) + " -o " + Quote(dir.Path("synced.TSB")) + " --sync " + Quote(table));
    ASSERT_EQ(withTable.status, 0) << withTable.err;
    ASSERT_EQ(Tsbc(dir, Quote(plain)).status, 0);
    EXPECT_EQ(GetFile(dir.Path("synced.TSB")), GetFile(dir.Path("plain.TSB")));

    const std::string bad = dir.Write("bad.sync.txt", TextBytes("0 section intro\n40 kick\n"));
    // Without a table the fault lies at the Sync line, the fifth of the script, so that error
    // starts with the script's path. The others start with the tool's name.
    const struct {
        std::string options;
        std::string error;
    } cases[] = {
        {"", synced + ":5: Sync needs the music's sync table (give it with --sync TABLE)\n"},
        {" --sync " + Quote(bad), "tsbc: " + bad + ":2: a sync table line is TICK KIND VOLUME or TICK section NAME\n"},
        {" --sync " + Quote(dir.Path("none.txt")), "tsbc: cannot read " + dir.Path("none.txt") + ": No such file"},
        {" --sync", "tsbc: --sync needs a file name\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // The options come last so that the bare --sync has nothing after it to take as its file
        // name.
        const ToolRun run = Tsbc(dir, Quote(synced) + " -o " + Quote(dir.Path("out.TSB")) + c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.error));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.TSB")));
    }

    // The table is an input: never written over.
    const Bytes tableBytes = GetFile(table);
    // The same script and table compiled above, so only the choice of output can make this run
    // fail.
    const ToolRun over = Tsbc(dir, Quote(synced) + " -o " + Quote(table) + " --sync " + Quote(table));
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(GetFile(table), tableBytes);

    const ToolRun help = Tsbc(dir, "--help");
    EXPECT_THAT(help.out, ::testing::HasSubstr("[--sync TABLE]"));
}

} // namespace
