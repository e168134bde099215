// What every tool promises about the files it writes: never over one of its
// own inputs, whatever name the output is given.
#include "archive_writer.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(ToolOutputs, NoToolWritesOverOneOfItsInputs)
{
    TempDir dir;
    ScopedCwd cwd(dir.Root());
    PutFile(dir.Path("a.tss"), "CreateScene \"a\"\nAddObject group \"g\"\n");
    ASSERT_EQ(RunTool(dir, BuiltTool("tsbc"), "a.tss -o a.TSB").status, 0);
    PutFile(dir.Path("h.txt"), "hello\n");
    PutFile(dir.Path("f"), "some bytes to pack");
    ASSERT_EQ(RunTool(dir, BuiltTool("rpk"), "lzhuf encode f f.lzh").status, 0);
    fs::create_hard_link("f", "hard");
    fs::create_symlink("f", "soft");
    PutFile(dir.Path("m.txt"), "diffuse #FF8000\n");
    PutFile(dir.Path("m.mtl"), "newmtl m\nKd 1 0 0\n");
    PutFile(dir.Path("t.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // An archive that holds an entry of its own name.
    PutFile(dir.Path("self.rpk"),
            *BuildArchive({{"other.txt", TextBytes("other")}, {"self.rpk", TextBytes("x")}}, false));
    fs::copy_file("a.TSB", "tick-0.png");

    struct Case {
        const char* tool;
        const char* arguments;
        const char* input; // the file that must stay as it was
    };
    const Case cases[] = {
        {"tsbc", "a.tss -o ./a.tss", "a.tss"},
        {"tsbc", "-d a.TSB -o a.TSB", "a.TSB"},
        {"tsbc", "-d ./a.TSB -o soft-to-script", "a.TSB"},
        {"rpk", "pack h.txt h.txt", "h.txt"},
        {"rpk", "pack -z ./h.txt f h.txt=.\\h.txt", "h.txt"},
        {"rpk", "lzhuf encode f f", "f"},
        {"rpk", "lzhuf encode f hard", "f"},
        {"rpk", "lzhuf encode f soft", "f"},
        {"rpk", "lzhuf decode f.lzh ./f.lzh", "f.lzh"},
        {"rpk", "extract self.rpk .", "self.rpk"},
        {"kelc", "material m.txt -o m.txt", "m.txt"},
        {"kelc", "material m.mtl -o ./m.mtl", "m.mtl"},
        {"kelc", "mesh t.obj -o t.obj", "t.obj"},
        {"tolvex-capture", "--dir . --script tick-0.png --at 0 --out .", "tick-0.png"},
    };
    fs::create_symlink("a.TSB", "soft-to-script");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const Bytes before = GetFile(c.input);
        ToolRun run = RunTool(dir, BuiltTool(c.tool), c.arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("\": it is the input \""), std::string::npos) << run.err;
        EXPECT_EQ(GetFile(c.input), before);
        EXPECT_TRUE(fs::is_symlink("soft"));
    }
    // extract still writes the entries that are not the archive.
    EXPECT_EQ(AsText(GetFile("other.txt")), "other");
}

} // namespace
