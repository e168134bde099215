// The rpk command as a user runs it.
#include "archive_writer.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace {

const std::string kRpk = std::string(TOLVEX_BIN_DIR) + "/rpk";
const std::string kLzhufData = std::string(TOLVEX_TEST_DATA) + "/lzhuf";
const char* const kReferenceFiles[] = {"abc10k", "empty", "gpl3", "perl384k", "spaces60"};

ToolRun Rpk(const TempDir& dir, const std::string& arguments)
{
    return RunTool(dir, kRpk, arguments);
}

TEST(RpkTool, PackThenCatGivesEveryFileBackUnchanged)
{
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : kReferenceFiles) {
        files.push_back(kLzhufData + "/" + name + ".raw");
    }
    files.push_back(dir.Write("noise.bin", RandomBytes(100000, 11)));
    files.push_back(dir.Write("Mixed Case.TXT", TextBytes("a line\n")));

    for (const char* flag : {"", "-z "}) {
        SCOPED_TRACE(flag);
        std::string arguments = std::string("pack ") + flag + Quote(dir.Path("out.rpk"));
        for (const auto& file : files) {
            arguments += " " + Quote(file);
        }
        ToolRun pack = Rpk(dir, arguments);
        ASSERT_EQ(pack.status, 0) << pack.err;
        for (const auto& file : files) {
            std::string name = std::filesystem::path(file).filename().string();
            ToolRun cat = Rpk(dir, "cat " + Quote(dir.Path("out.rpk")) + " " + Quote(name));
            EXPECT_EQ(cat.status, 0) << cat.err;
            EXPECT_EQ(cat.out, AsText(GetFile(file))) << name; // nothing but the bytes
        }
    }
}

TEST(RpkTool, ListShowsNameSizesAndPacking)
{
    TempDir dir;
    std::string file = dir.Write("data.bin", std::vector<uint8_t>(1000, 'q'));
    ASSERT_EQ(Rpk(dir, "pack " + Quote(dir.Path("plain.rpk")) + " " + Quote(file + "=.\\Sub\\data.bin")).status, 0);
    ASSERT_EQ(Rpk(dir, "pack -z " + Quote(dir.Path("packed.rpk")) + " " + Quote(file)).status, 0);

    ToolRun plain = Rpk(dir, "list " + Quote(dir.Path("plain.rpk")));
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, ".\\Sub\\data.bin\t1000\t1000\tplain\n");

    ToolRun packed = Rpk(dir, "list " + Quote(dir.Path("packed.rpk")));
    EXPECT_EQ(packed.status, 0);
    std::istringstream fields(packed.out);
    std::string name, size, stored, kind;
    std::getline(fields, name, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, stored, '\t');
    std::getline(fields, kind);
    EXPECT_EQ(name, "data.bin");
    EXPECT_EQ(size, "1000");
    EXPECT_LT(std::stoi(stored), 100);
    EXPECT_EQ(kind, "packed");
}

TEST(RpkTool, FailuresSayWhatAndExitWithOne)
{
    TempDir dir;
    std::string file = dir.Write("here.txt", TextBytes("here"));
    ASSERT_EQ(Rpk(dir, "pack " + Quote(dir.Path("a.rpk")) + " " + Quote(file)).status, 0);
    // A loose file of that name beside the tool must not stand in for an entry.
    dir.Write("absent.txt", TextBytes("loose"));

    const struct {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"cat " + Quote(dir.Path("a.rpk")) + " " + Quote(dir.Path("absent.txt")), 1, "no such entry"},
        {"cat " + Quote(dir.Path("missing.rpk")) + " here.txt", 1, "missing.rpk"},
        {"list " + Quote(file), 1, "not an archive"},
        {"pack " + Quote(dir.Path("b.rpk")) + " " + Quote(dir.Path("nothing.bin")), 1, "nothing.bin"},
        {"lzhuf decode " + Quote(file) + " " + Quote(dir.Path("x")), 1, "corrupt"},
        {"frobnicate", 2, "usage"},
    };
    for (const auto& c : cases) {
        ToolRun run = Rpk(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
}

TEST(RpkTool, LzhufMatchesTheReferenceFilesBothWays)
{
    TempDir dir;
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        const std::string raw = kLzhufData + "/" + name + ".raw";
        const std::string lzh = kLzhufData + "/" + name + ".lzh";
        ASSERT_EQ(Rpk(dir, "lzhuf encode " + Quote(raw) + " " + Quote(dir.Path("out.lzh"))).status, 0);
        EXPECT_EQ(GetFile(dir.Path("out.lzh")), GetFile(lzh));
        ToolRun decode = Rpk(dir, "lzhuf decode " + Quote(lzh) + " " + Quote(dir.Path("out.raw")));
        ASSERT_EQ(decode.status, 0) << decode.err;
        EXPECT_EQ(GetFile(dir.Path("out.raw")), GetFile(raw));
        EXPECT_EQ(decode.out, ""); // the codec's timing line goes to stderr
        if (!GetFile(raw).empty()) {
            EXPECT_NE(decode.err.find("Decoding took"), std::string::npos);
        }
    }
}

TEST(RpkTool, ExtractKeepsEveryFileInsideTheFolder)
{
    TempDir dir;
    auto image = BuildArchive({{".\\textures\\wood.jpg", TextBytes("jpeg")},
                               {"scene.TSB", TextBytes("script")},
                               {"..\\..\\escaped.txt", TextBytes("bad")},
                               {"sub/../../escaped2.txt", TextBytes("bad")}},
                              true);
    std::string archive = dir.Write("content.rpk", *image);
    ToolRun run = Rpk(dir, "extract " + Quote(archive) + " " + Quote(dir.Path("out")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("escaped.txt"), std::string::npos) << run.err;
    EXPECT_EQ(AsText(GetFile(dir.Path("out/textures/wood.jpg"))), "jpeg");
    EXPECT_EQ(AsText(GetFile(dir.Path("out/scene.TSB"))), "script");
    EXPECT_FALSE(std::filesystem::exists(dir.Root() / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Root().parent_path() / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Root() / "escaped2.txt"));
}

TEST(RpkLibrary, ExportsExactlyItsSevenFunctions)
{
    TempDir dir;
    const std::string list = dir.Path("symbols");
    std::string command = "nm -D --defined-only " + Quote(std::string(TOLVEX_BIN_DIR) + "/librpk.so")
                          + " | awk '{print $NF}' | sort >" + Quote(list);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(AsText(GetFile(list)),
              "AddResFile\nAddSearchPath\nFreeSearchPath\nGetRes\nLZHuffData\nReleaseRes\nReleaseResFile\n");
}

} // namespace
