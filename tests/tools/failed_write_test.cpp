// A write that fails after its temporary file exists: every command that
// writes a file is pointed at an existing folder, which the final rename
// cannot replace. The command must fail naming the path, leave the folder
// and what it holds as they were, and take its temporary file away again.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string TemporariesIn(const std::filesystem::path& folder)
{
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) found += name + " ";
    }
    return found;
}

TEST(FailedWrites, LeaveTheOldFileAndNoTemporary)
{
    TempDir dir;
    const std::string root = Quote(dir.Root().string());
    dir.Write("a.txt", TextBytes("hello, hello, hello\n"));
    dir.Write("scene.tss", TextBytes("CreateScene \"s\"\nSetSceneEnd 10\nAddObject camera \"cam\"\n"));
    dir.Write("shape.obj", TextBytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    dir.Write("clay.txt", TextBytes("diffuse #E08040\n"));
    ASSERT_EQ(RunTool(dir, BuiltTool("rpk"),
                      "lzhuf encode " + Quote(dir.Path("a.txt")) + " " + Quote(dir.Path("a.lzh")))
                  .status,
              0);
    ASSERT_EQ(
        RunTool(dir, BuiltTool("tsbc"), Quote(dir.Path("scene.tss")) + " -o " + Quote(dir.Path("scene.TSB"))).status,
        0);

    // OUT is replaced by the folder that each command is told to write.
    const struct {
        const char* tool;
        std::string arguments;
    } cases[] = {
        {"rpk", "pack OUT " + Quote(dir.Path("a.txt"))},
        {"rpk", "pack -z OUT " + Quote(dir.Path("a.txt"))},
        {"rpk", "lzhuf encode " + Quote(dir.Path("a.txt")) + " OUT"},
        {"rpk", "lzhuf decode " + Quote(dir.Path("a.lzh")) + " OUT"},
        {"tsbc", Quote(dir.Path("scene.tss")) + " -o OUT"},
        {"tsbc", "--decompile " + Quote(dir.Path("scene.TSB")) + " -o OUT"},
        {"kelc", "mesh " + Quote(dir.Path("shape.obj")) + " -o OUT"},
        {"kelc", "mesh --primitive cube -o OUT"},
        {"kelc", "material " + Quote(dir.Path("clay.txt")) + " -o OUT"},
        // The still is DIR/tick-0.png.
        {"tolvex-capture", "--dir " + root + " --script scene.TSB --size 64x48 --at 0 --out STILLS"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const std::string name = "out" + std::to_string(index++);
        // The folder that stands where the output goes, relative to dir.
        std::string arguments = c.arguments;
        std::string folder = name;
        if (const size_t at = arguments.find(" OUT"); at != std::string::npos) {
            arguments.replace(at + 1, 3, Quote(dir.Path(name)));
        } else {
            arguments.replace(arguments.find("STILLS"), 6, Quote(dir.Path(name)));
            folder = name + "/tick-0.png";
        }
        dir.Write(folder + "/keep", TextBytes("kept"));
        const std::string target = dir.Path(folder);

        const ToolRun run = RunTool(dir, BuiltTool(c.tool), arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::is_directory(target));
        EXPECT_EQ(AsText(GetFile(target + "/keep")), "kept");
        const std::filesystem::path parent = std::filesystem::path(target).parent_path();
        EXPECT_EQ(TemporariesIn(parent), "");
    }
}

} // namespace
