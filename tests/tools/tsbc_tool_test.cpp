// The tsbc command as a scene maker runs it.
#include "temp_dir.h"
#include "tool_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

const std::string kTsbc = std::string(TOLVEX_BIN_DIR) + "/tsbc";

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
    EXPECT_THAT(run.err, ::testing::HasSubstr(source + ":2: MoveObject takes 3 arguments, got 1\n"));
    EXPECT_THAT(run.err, ::testing::HasSubstr(source + ":3: unknown command 'Bogus'\n"));
    EXPECT_FALSE(std::filesystem::exists(target));

    // An existing output stays as it was, and no temporary file is left.
    PutFile(target, TextBytes("old"));
    EXPECT_EQ(Tsbc(dir, Quote(source) + " -o " + Quote(target)).status, 1);
    EXPECT_EQ(AsText(GetFile(target)), "old");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root())) {
        files += entry.path().filename().string().find(".tmp-") != std::string::npos;
    }
    EXPECT_EQ(files, 0u);
}

TEST(TsbcTool, RefusesWhatItCannotReadOrDecompile)
{
    TempDir dir;
    const std::string junk = dir.Write("junk.TSB", TextBytes("short"));
    ToolRun notScript = Tsbc(dir, "--decompile " + Quote(junk) + " -o " + Quote(dir.Path("junk.tss")));
    EXPECT_EQ(notScript.status, 1);
    EXPECT_THAT(notScript.err, ::testing::HasSubstr("not a compiled script"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("junk.tss")));

    ToolRun missing = Tsbc(dir, Quote(dir.Path("nothing.tss")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, ::testing::HasSubstr("cannot read"));

    ToolRun noDirectory = Tsbc(dir, Quote(dir.Write("a.tss", TextBytes("End\n"))) + " -o " +
                                        Quote(dir.Path("no/such/dir/a.TSB")));
    EXPECT_EQ(noDirectory.status, 1);
    EXPECT_THAT(noDirectory.err, ::testing::HasSubstr("no/such/dir/a.TSB"));

    EXPECT_EQ(Tsbc(dir, "").status, 1);
    EXPECT_EQ(Tsbc(dir, "--bogus x").status, 1);
}

} // namespace
