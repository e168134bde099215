// The rpk command as a user runs it.
#include "archive_writer.h"
#include "rpk/archive_format.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace {

// Runs the rpk command through the shell and checks its archives, its listings, its exit status
// and what it puts on stdout and stderr. Good archives are mostly made by pack and read back with
// list, cat or extract. Damaged or hostile ones are built in memory with BuildArchive, patched in
// their bytes where needed and written to the test's folder before the command reads them. A few
// tests go around the command: one calls WorthPacking directly, and one lists the symbols of the
// shared library.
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
    // Random bytes do not shrink, so this covers the entry that packing makes larger.
    files.push_back(dir.Write("noise.bin", RandomBytes(100000, 11)));
    // The space and the mixed case check that a name passes unchanged through the shell, the
    // archive and the lookup.
    files.push_back(dir.Write("Mixed Case.TXT", TextBytes("a line\n")));

    // The flags carry their own trailing space, so that the empty one leaves no gap in the
    // command.
    for (const char* flag : {"", "-z ", "--pack-if-smaller "}) {
        SCOPED_TRACE(flag);
        std::string arguments = std::string("pack ") + flag + Quote(dir.Path("out.rpk"));
        for (const auto& file : files) {
            arguments += " " + Quote(file);
        }
        ToolRun pack = Rpk(dir, arguments);
        ASSERT_EQ(pack.status, 0) << pack.err;
        for (const auto& file : files) {
            // Without an "=NAME" part, pack names an entry after the file alone, without its
            // folders.
            std::string name = std::filesystem::path(file).filename().string();
            ToolRun cat = Rpk(dir, "cat " + Quote(dir.Path("out.rpk")) + " " + Quote(name));
            EXPECT_EQ(cat.status, 0) << cat.err;
            // cat's stdout must be the entry and nothing more, so that it can be redirected to a
            // file; any message there would break the comparison.
            EXPECT_EQ(cat.out, AsText(GetFile(file))) << name; // nothing but the bytes
        }
    }
}

TEST(RpkTool, ListShowsNameSizesAndPacking)
{
    TempDir dir;
    std::string file = dir.Write("data.bin", std::vector<uint8_t>(1000, 'q'));
    // FILE=NAME sets the entry's name, here a Windows path that list must show exactly as given.
    ASSERT_EQ(Rpk(dir, "pack " + Quote(dir.Path("plain.rpk")) + " " + Quote(file + "=.\\Sub\\data.bin")).status, 0);
    ASSERT_EQ(Rpk(dir, "pack -z " + Quote(dir.Path("packed.rpk")) + " " + Quote(file)).status, 0);

    ToolRun plain = Rpk(dir, "list " + Quote(dir.Path("plain.rpk")));
    EXPECT_EQ(plain.status, 0);
    // A plain entry is stored as it is, so both sizes are 1000.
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
    // The exact packed size is left open; a thousand equal bytes only have to shrink to less than
    // a tenth.
    EXPECT_LT(std::stoi(stored), 100);
    EXPECT_EQ(kind, "packed");
}

TEST(RpkTool, PackIfSmallerPacksOnlyWhatShrinks)
{
    TempDir dir;
    std::string text = dir.Write("text.txt", std::vector<uint8_t>(1000, 'q'));
    std::string noise = dir.Write("noise.bin", RandomBytes(1000, 5));
    std::string empty = dir.Write("empty.bin", {});
    ToolRun pack = Rpk(dir, "pack --pack-if-smaller " + Quote(dir.Path("mixed.rpk")) + " " + Quote(text) + " " +
                                Quote(noise) + " " + Quote(empty));
    ASSERT_EQ(pack.status, 0) << pack.err;
    ToolRun list = Rpk(dir, "list " + Quote(dir.Path("mixed.rpk")));
    ASSERT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    std::vector<std::string> kinds;
    while (std::getline(lines, line)) {
        // The kind is the last field, so the text after the last tab is taken whatever the name
        // and the sizes are.
        kinds.push_back(line.substr(line.rfind('\t') + 1));
    }
    // Noise and an empty file would grow by packing: they stay plain.
    EXPECT_EQ(kinds, (std::vector<std::string>{"packed", "plain", "plain"})) << list.out;
    EXPECT_NE(list.out.find("noise.bin\t1000\t1000\tplain"), std::string::npos) << list.out;
}

// The kinds of the entries `rpk list` shows, in order.
std::vector<std::string> ListedKinds(const TempDir& dir, const std::string& archive)
{
    ToolRun list = Rpk(dir, "list " + Quote(archive));
    // EXPECT and not ASSERT, because this function returns a value. After a failure the kinds are
    // compared as well and show what was listed.
    EXPECT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    std::vector<std::string> kinds;
    while (std::getline(lines, line)) {
        kinds.push_back(line.substr(line.rfind('\t') + 1));
    }
    return kinds;
}

TEST(RpkTool, PackIfSmallerByPacksOnlyWhatGainsThatMuch)
{
    TempDir dir;
    // Gains by LZHUF, roughly: zeros 99 %, half of them noise about 49 %,
    // a tenth of them zeros about 9 %, noise none (it grows).
    Bytes half = RandomBytes(5000, 3), tenth = RandomBytes(9000, 4);
    // resize appends zeros, so the file is 5000 bytes of noise and then 5000 zeros, and the next
    // one 9000 and 1000. The noise hardly packs and the zeros almost vanish, which sets the gain.
    half.resize(10000, 0);
    tenth.resize(10000, 0);
    // Starts with a space, since it is appended directly after the archive's name.
    const std::string files = " " + Quote(dir.Write("zeros.bin", Bytes(10000, 0))) + " " +
                              Quote(dir.Write("half.bin", half)) + " " + Quote(dir.Write("tenth.bin", tenth)) + " " +
                              Quote(dir.Write("noise.bin", RandomBytes(10000, 5)));
    // The limits lie well away from the gains, so small changes in packed size do not matter: 5 is
    // below the 9 % of tenth.bin and 20 above it, 60 is above the 49 % of half.bin, and 95 is
    // still below the 99 % of zeros.bin.
    const struct {
        const char* option;
        std::vector<std::string> kinds; // zeros, half, tenth, noise
    } cases[] = {
        {"--pack-if-smaller", {"packed", "packed", "packed", "plain"}},
        {"--pack-if-smaller-by=0", {"packed", "packed", "packed", "plain"}},
        {"--pack-if-smaller-by=5", {"packed", "packed", "packed", "plain"}},
        {"--pack-if-smaller-by=20", {"packed", "packed", "plain", "plain"}},
        {"--pack-if-smaller-by=60", {"packed", "plain", "plain", "plain"}},
        {"--pack-if-smaller-by=95", {"packed", "plain", "plain", "plain"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string archive = dir.Path("out.rpk");
        ToolRun pack = Rpk(dir, std::string("pack ") + c.option + " " + Quote(archive) + files);
        ASSERT_EQ(pack.status, 0) << pack.err;
        EXPECT_EQ(ListedKinds(dir, archive), c.kinds);
        // Plain or packed, every entry reads back as it was.
        for (const char* name : {"zeros.bin", "half.bin", "tenth.bin", "noise.bin"}) {
            EXPECT_EQ(Rpk(dir, "cat " + Quote(archive) + " " + name).out, AsText(GetFile(dir.Path(name)))) << name;
        }
    }
    // 0 % is --pack-if-smaller, byte for byte.
    ASSERT_EQ(Rpk(dir, "pack --pack-if-smaller " + Quote(dir.Path("a.rpk")) + files).status, 0);
    ASSERT_EQ(Rpk(dir, "pack --pack-if-smaller-by=0 " + Quote(dir.Path("b.rpk")) + files).status, 0);
    EXPECT_EQ(GetFile(dir.Path("a.rpk")), GetFile(dir.Path("b.rpk")));
}

TEST(RpkTool, WorthPackingNeedsTheGainAtItsBoundary)
{
    // The limit itself counts as enough: 100 to 80 saves exactly 20 %, while 81 saves 19. At 0 %
    // the entry must still become smaller, so equal sizes do not qualify. In the last case a size
    // times a percentage is about 396000000000, far beyond 32 bits, so the arithmetic has to be
    // done in 64.
    const struct {
        uint64_t plain, packed;
        uint32_t percent;
        bool worth;
    } cases[] = {
        {100, 99, 0, true},          // any gain at all
        {100, 100, 0, false},        // the same size is no gain
        {100, 120, 0, false},        // grown
        {0, 4, 0, false},            // an empty entry only grows
        {100, 80, 20, true},         // exactly the least gain
        {100, 81, 20, false},        // just short of it
        {747149, 672172, 20, false}, // a module of sampled sounds: 10 %
        {423455, 140906, 20, true},  // a mesh: 67 %
        {4000000000, 1, 99, true},   // no overflow near the format's 4 GiB
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorthPacking(c.plain, c.packed, c.percent), c.worth)
            << c.plain << " -> " << c.packed << " at " << c.percent << " %";
    }
}

TEST(RpkTool, FailuresSayWhatAndExitWithOne)
{
    TempDir dir;
    std::string file = dir.Write("here.txt", TextBytes("here"));
    ASSERT_EQ(Rpk(dir, "pack " + Quote(dir.Path("a.rpk")) + " " + Quote(file)).status, 0);
    // A loose file of that name beside the tool must not stand in for an entry.
    dir.Write("absent.txt", TextBytes("loose"));

    // Status 1 is for work that failed and 2 for a command line that was not understood. The
    // percentages 100, -1, 1x and an empty one are all refused: 100 could never be reached, and 1x
    // must not be read as 1.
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
        {"pack --pack-if-smaller-by=100 " + Quote(dir.Path("c.rpk")) + " " + Quote(file), 2, "PERCENT"},
        {"pack --pack-if-smaller-by=-1 " + Quote(dir.Path("c.rpk")) + " " + Quote(file), 2, "PERCENT"},
        {"pack --pack-if-smaller-by=1x " + Quote(dir.Path("c.rpk")) + " " + Quote(file), 2, "PERCENT"},
        {"pack --pack-if-smaller-by= " + Quote(dir.Path("c.rpk")) + " " + Quote(file), 2, "PERCENT"},
    };
    for (const auto& c : cases) {
        ToolRun run = Rpk(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // Errors belong on stderr, so that output redirected from cat or list does not pick up a
        // message.
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("c.rpk"))); // a refused option writes nothing
}

TEST(RpkTool, LzhufMatchesTheReferenceFilesBothWays)
{
    TempDir dir;
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        const std::string raw = kLzhufData + "/" + name + ".raw";
        const std::string lzh = kLzhufData + "/" + name + ".lzh";
        ASSERT_EQ(Rpk(dir, "lzhuf encode " + Quote(raw) + " " + Quote(dir.Path("out.lzh"))).status, 0);
        // The encoder must give the reference bytes exactly; a different encoding that merely
        // decodes to the same data fails.
        EXPECT_EQ(GetFile(dir.Path("out.lzh")), GetFile(lzh));
        // Decodes the reference file and not the out.lzh just written, so that an error shared by
        // encoder and decoder cannot cancel itself out.
        ToolRun decode = Rpk(dir, "lzhuf decode " + Quote(lzh) + " " + Quote(dir.Path("out.raw")));
        ASSERT_EQ(decode.status, 0) << decode.err;
        EXPECT_EQ(GetFile(dir.Path("out.raw")), GetFile(raw));
        EXPECT_EQ(decode.out, ""); // the codec's timing line goes to stderr
        // The timing line is not asked for when there is nothing to decode.
        if (!GetFile(raw).empty()) {
            EXPECT_NE(decode.err.find("Decoding took"), std::string::npos);
        }
    }
}

TEST(RpkTool, ExtractKeepsEveryFileInsideTheFolder)
{
    TempDir dir;
    // The four names cover both separators: two stay inside the output folder and two climb out of
    // it, one of them only after first stepping into sub.
    auto image = BuildArchive({{".\\textures\\wood.jpg", TextBytes("jpeg")},
                               {"scene.TSB", TextBytes("script")},
                               {"..\\..\\escaped.txt", TextBytes("bad")},
                               {"sub/../../escaped2.txt", TextBytes("bad")}},
                              true);
    std::string archive = dir.Write("content.rpk", *image);
    ToolRun run = Rpk(dir, "extract " + Quote(archive) + " " + Quote(dir.Path("out")));
    // Refused entries make the exit status 1, but the good ones are still extracted, as the checks
    // below show.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("escaped.txt"), std::string::npos) << run.err;
    // Backslashes in an entry's name become folders, and the leading ".\" adds none.
    EXPECT_EQ(AsText(GetFile(dir.Path("out/textures/wood.jpg"))), "jpeg");
    EXPECT_EQ(AsText(GetFile(dir.Path("out/scene.TSB"))), "script");
    EXPECT_FALSE(std::filesystem::exists(dir.Root() / "escaped.txt"));
    // From out, two steps up lead to the parent of the test's folder, where the first bad name
    // would land.
    EXPECT_FALSE(std::filesystem::exists(dir.Root().parent_path() / "escaped.txt"));
    // sub/../../ goes down one and up two, so it would end just above out, in the test's folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Root() / "escaped2.txt"));
}

TEST(RpkTool, ExtractRefusesEntriesThatWouldShareAFile)
{
    // The demo looks names up without regard to case, so it serves one of
    // "Tex.jpg" and "tex.JPG" under both names; ".\sub\a.txt" and "sub/a.txt"
    // are two resources that would land on one file.
    TempDir dir;
    auto image = BuildArchive({{"Tex.jpg", TextBytes("first")},
                               {"tex.JPG", TextBytes("second")},
                               {".\\sub\\a.txt", TextBytes("A")},
                               {"sub/a.txt", TextBytes("B")},
                               {"plain.txt", TextBytes("plain")}},
                              false);
    std::string archive = dir.Write("case.rpk", *image);
    // Asks for a spelling that neither entry has, to learn which of the two the lookup serves. The
    // extracted file is compared with this answer below.
    ToolRun served = Rpk(dir, "cat " + Quote(archive) + " TEX.JPG");
    ASSERT_EQ(served.status, 0);

    ToolRun run = Rpk(dir, "extract " + Quote(archive) + " " + Quote(dir.Path("out")));
    EXPECT_EQ(run.status, 1);
    // The message gives both names, the refused one and the one it collides with.
    EXPECT_NE(run.err.find("tex.JPG: refused: the demo cannot tell it from \"Tex.jpg\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("sub/a.txt: refused: \".\\sub\\a.txt\" is extracted to the same file"), std::string::npos)
        << run.err;
    EXPECT_EQ(AsText(GetFile(dir.Path("out/Tex.jpg"))), served.out) << "what the demo reads under that name";
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out/tex.JPG")));
    // The entry that comes first keeps the file; the later one must not overwrite it with "B".
    EXPECT_EQ(AsText(GetFile(dir.Path("out/sub/a.txt"))), "A");
    EXPECT_EQ(AsText(GetFile(dir.Path("out/plain.txt"))), "plain");

    // pack refuses to make such an archive in the first place.
    std::string a = dir.Write("a", TextBytes("a")), b = dir.Write("b", TextBytes("b"));
    ToolRun pack = Rpk(dir,
                       "pack " + Quote(dir.Path("twice.rpk")) + " " + Quote(a + "=Name") + " " + Quote(b + "=NAME"));
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.err.find("NAME: the demo cannot tell it from \"Name\""), std::string::npos) << pack.err;
    // The clash must be found before an archive is left on disk.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("twice.rpk")));
}

TEST(RpkTool, ADamagedArchiveListsAndExtractsWhatItCanAndFails)
{
    TempDir dir;
    Bytes image = *BuildArchive(
        {{"one.txt", TextBytes("first")}, {"two.txt", TextBytes("second")}, {"three.txt", TextBytes("third")}}, false);
    image.resize(image.size() - 2); // the last entry's bytes run past the end
    std::string archive = dir.Write("cut.rpk", image);

    ToolRun list = Rpk(dir, "list " + Quote(archive));
    EXPECT_EQ(list.status, 1);
    // The two whole entries are listed in full even though the status is 1, so a caller gets what
    // can be read and still learns that something is missing.
    EXPECT_EQ(list.out, "one.txt\t5\t5\tplain\ntwo.txt\t6\t6\tplain\n");
    EXPECT_NE(list.err.find("1 of 3 records left out"), std::string::npos) << list.err;

    ToolRun extract = Rpk(dir, "extract " + Quote(archive) + " " + Quote(dir.Path("out")));
    EXPECT_EQ(extract.status, 1);
    EXPECT_NE(extract.err.find("1 of 3 records left out"), std::string::npos) << extract.err;
    EXPECT_EQ(AsText(GetFile(dir.Path("out/one.txt"))), "first");
    EXPECT_EQ(AsText(GetFile(dir.Path("out/two.txt"))), "second");
    // An entry that was cut short leaves no file at all, not one with its first three bytes.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out/three.txt")));
}

TEST(RpkTool, CatAndExtractNameAPackedEntryThatDoesNotDecode)
{
    TempDir dir;
    Bytes image = *BuildArchive({{"good.txt", TextBytes("good good good good")},
                                 {"bad.txt", TextBytes("bad bad bad bad bad bad")}},
                                true);
    // The header's length no longer matches the entry's size.
    const uint32_t data = GetU32LE(&image[RecordOffset(1) + 20]);
    PutU32LE(&image[data], GetU32LE(&image[data]) + 1000);
    std::string archive = dir.Write("bad.rpk", image);

    ToolRun cat = Rpk(dir, "cat " + Quote(archive) + " bad.txt");
    EXPECT_EQ(cat.status, 1);
    // Nothing reaches stdout, so the entry has to be decoded and checked before its first byte is
    // written.
    EXPECT_EQ(cat.out, "");
    EXPECT_NE(cat.err.find("rpk: bad.txt: damaged"), std::string::npos) << cat.err;

    ToolRun extract = Rpk(dir, "extract " + Quote(archive) + " " + Quote(dir.Path("out")));
    EXPECT_EQ(extract.status, 1);
    EXPECT_NE(extract.err.find("rpk: bad.txt: damaged"), std::string::npos) << extract.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out/bad.txt")));
    // One damaged entry does not spoil the others of the archive.
    EXPECT_EQ(AsText(GetFile(dir.Path("out/good.txt"))), "good good good good");
}

TEST(RpkTool, ExtractLeavesNoFileForAnEntryItCannotRead)
{
    // A packed entry that claims 1 GiB, read under a memory limit that
    // cannot hold it.
    TempDir dir;
    // 23 MiB of zeros, written as a plain entry; the patches below turn it into one that claims to
    // be packed.
    Bytes image = *BuildArchive({{"huge.bin", Bytes(23u << 20, 0)}, {"small.txt", TextBytes("small")}}, false);
    const uint32_t claimed = 1u << 30;
    // Three places have to agree: the packed flag at byte 8 of the record, the size at byte 28,
    // and the length at the head of the data. If the last two differed, the entry would be refused
    // as damaged and never get as far as the allocation.
    PutU32LE(&image[RecordOffset(0) + 8], kEntryFlagPacked);
    PutU32LE(&image[RecordOffset(0) + 28], claimed);
    PutU32LE(&image[GetU32LE(&image[RecordOffset(0) + 20])], claimed);
    std::string archive = dir.Write("huge.rpk", image);
    const std::string out = dir.Path("out");
    // The limit is in KiB: 700000 is about 684 MiB, less than the 1 GiB claimed. It is set in a
    // shell of its own, so the test process keeps its memory.
    const std::string command = "ulimit -v 700000; " + kRpk + " extract " + Quote(archive) + " " + Quote(out);
    ToolRun run = RunTool(dir, "sh -c", Quote(command));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("huge.bin: cannot be read"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out/huge.bin")));
    // The small entry comes after the huge one, so the failed allocation must not end the run.
    EXPECT_EQ(AsText(GetFile(dir.Path("out/small.txt"))), "small");
}

TEST(RpkTool, PackRefusesNamesTheLibraryCannotServe)
{
    TempDir dir;
    std::string file = dir.Write("f.txt", TextBytes("f"));
    // The longest name accepted; the first case below is one byte longer.
    const std::string longest(259, 'n');
    ASSERT_EQ(Rpk(dir, "pack " + Quote(dir.Path("ok.rpk")) + " " + Quote(file + "=" + longest)).status, 0);
    EXPECT_EQ(Rpk(dir, "cat " + Quote(dir.Path("ok.rpk")) + " " + longest).out, "f");

    // The third case has a good entry name, but its source file's name is longer than the system
    // allows, so the message is the system's own.
    const struct {
        std::string source;
        const char* message;
    } cases[] = {
        {file + "=" + std::string(260, 'n'), "the entry name is 260 bytes; the demo finds names of up to 259"},
        {file + "=" + std::string(2000, 'n'), "the entry name is 2000 bytes"},
        {std::string(5000, 'x') + "=short", "File name too long"},
    };
    for (const auto& c : cases) {
        // Shortened, because the sources run to thousands of characters.
        SCOPED_TRACE(c.source.substr(0, 40));
        ToolRun run = Rpk(dir, "pack " + Quote(dir.Path("long.rpk")) + " " + Quote(c.source));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("long.rpk")));
    }
}

TEST(RpkLibrary, ExportsExactlyItsSevenFunctions)
{
    TempDir dir;
    const std::string list = dir.Path("symbols");
    // Only symbols defined in the library's dynamic table are listed. awk keeps the last field,
    // the name, and sort makes the order independent of the link order.
    std::string command = "nm -D --defined-only " + Quote(std::string(TOLVEX_BIN_DIR) + "/librpk.so") +
                          " | awk '{print $NF}' | sort >" + Quote(list);
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Compared as a whole, so an extra exported helper fails the test just as a missing function
    // does.
    EXPECT_EQ(AsText(GetFile(list)),
              "AddResFile\nAddSearchPath\nFreeSearchPath\nGetRes\nLZHuffData\nReleaseRes\nReleaseResFile\n");
}

} // namespace

TEST(RpkTool, MessagesShowControlBytesEscaped)
{
    TempDir dir;
    // The name climbs out of the folder, so extract refuses it and has to print it. It also holds
    // an escape byte that a terminal would take as a color command.
    auto image = BuildArchive({{"..\\\x1b[31mevil", TextBytes("bad")}}, true);
    std::string archive = dir.Write("content.rpk", *image);
    ToolRun run = Rpk(dir, "extract " + Quote(archive) + " " + Quote(dir.Path("out")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\\x1B[31mevil"), std::string::npos) << run.err;
    // The escaped form above could stand beside the raw one, so the raw byte is looked for
    // separately.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
}
