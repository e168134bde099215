// The resource library through its exports, as the program uses it.
#include "archive_writer.h"
#include "rpk/archive_format.h"
#include "rpk/rpk.h"
#include "stream/win32_stream.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

namespace {

// The resource's bytes as text, or nothing when GetRes gives null. Each call
// takes one reference and gives it back.
std::optional<std::string> Fetch(const std::string& name)
{
    // A nonzero start value makes the null check below meaningful: size can only be 0 there if
    // GetRes wrote it.
    uint32_t size = 12345;
    const char* data = static_cast<const char*>(GetRes(name.c_str(), &size));
    if (data == nullptr) {
        EXPECT_EQ(size, 0u) << name;
        return std::nullopt;
    }
    // The copy has to come before ReleaseRes, because giving back the last reference may free the
    // block. Building the string from pointer and size keeps NUL bytes inside the data.
    std::string bytes(data, size);
    ReleaseRes(name.c_str());
    return bytes;
}

// Counts this process's open files through /proc, so it needs Linux. The directory iterator holds
// a descriptor of its own while it counts, so the number only means something when compared with
// another call's result.
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// An archive on disk, released at the end of the test.
class Archive {
public:
    // Only builds the image and writes it to disk; nothing reaches the library until Add is
    // called, so a test can check the result of adding.
    Archive(const TempDir& dir, const std::string& file, const std::vector<ArchiveInput>& inputs, bool pack = false)
        : path_(dir.Write(file, *BuildArchive(inputs, pack)))
    {
    }
    ~Archive()
    {
        // Goes on for as long as a release reports 1. An archive that was never listed, or is
        // already gone, gives 0 and ends the loop at once. A held entry also gives 0, so a test
        // has to give back its references before this object goes out of scope, or the archive
        // stays listed for the tests after it.
        while (ReleaseResFile(path_.c_str()) == 1) {
        }
    }
    bool Add() const { return AddResFile(path_.c_str()) == 1; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ResourceLookup, NamesMatchWithoutRegardToAsciiCase)
{
    TempDir dir;
    Archive archive(dir, "case.rpk",
                    {{"Zeta.TXT", TextBytes("z")},
                     {"alpha", TextBytes("a")},
                     {"Beta", TextBytes("b")},
                     {"beta2", TextBytes("b2")},
                     {".\\Sub\\Mesh.mesh", TextBytes("m")},
                     {"\xE9t\xE9", TextBytes("e")}});
    ASSERT_TRUE(archive.Add());

    const struct {
        const char* query;
        std::optional<std::string> expected;
    } cases[] = {
        {"zeta.txt", "z"},          {"ALPHA", "a"},     {"bEtA", "b"},     {"BETA2", "b2"}, {"bet", {}}, {"beta22", {}},
        {".\\sub\\MESH.MESH", "m"}, {"\xE9T\xE9", "e"}, {"\xC9T\xC9", {}}, // only A-Z fold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fetch(c.query), c.expected) << c.query;
    }
}

TEST(ResourceLookup, EqualNamesAreFoundWhereTheSearchMeetsThem)
{
    // The search looks at the last element first: of two equal names, the
    // later one (inserted after the first) wins in a table of two...
    TempDir dir;
    {
        Archive archive(dir, "two.rpk", {{"x", TextBytes("first")}, {"X", TextBytes("second")}});
        ASSERT_TRUE(archive.Add());
        EXPECT_EQ(Fetch("x"), "second");
    }
    // ...while bisection meets the earlier one at index 1 of a, b, B, c.
    Archive archive(
        dir, "four.rpk",
        {{"a", TextBytes("A")}, {"b", TextBytes("first")}, {"B", TextBytes("second")}, {"c", TextBytes("C")}});
    ASSERT_TRUE(archive.Add());
    EXPECT_EQ(Fetch("b"), "first");
    EXPECT_EQ(Fetch("C"), "C");
}

TEST(ResourceLookup, AbsentNamesGiveNullAndSizeZero)
{
    uint32_t size = 99;
    errno = 0;
    EXPECT_EQ(GetRes("no-such-resource.bin", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReleaseRes("no-such-resource.bin"), 0);
    EXPECT_EQ(GetRes(nullptr, &size), nullptr);
    EXPECT_EQ(ReleaseResFile("no-such-archive.rpk"), 0);
}

TEST(ResourceSharing, ArchiveEntriesAreCountedAndFreedByTheLastRelease)
{
    TempDir dir;
    // Both rounds use the same resource name. That works because the Archive is destroyed at the
    // end of each round, which takes the plain entry away before the packed one is added.
    for (bool pack : {false, true}) {
        Archive archive(dir, pack ? "packed.rpk" : "plain.rpk", {{"shared.bin", RandomBytes(5000, 1)}}, pack);
        ASSERT_TRUE(archive.Add());
        uint32_t first = 0;
        uint32_t second = 0;
        void* a = GetRes("shared.bin", &first);
        // The second request differs only in case and must return the same block, not a second
        // copy, so two references are now held.
        void* b = GetRes("SHARED.BIN", &second);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, b);
        EXPECT_EQ(first, 5000u);
        EXPECT_EQ(second, 5000u);
        // The result tells whether references remain: with two held, the first release gives 1 and
        // the second 0. A further release also gives 0, so 0 does not tell "just freed" from "not
        // held".
        EXPECT_EQ(ReleaseRes("shared.bin"), 1);
        EXPECT_EQ(ReleaseRes("shared.bin"), 0);
        EXPECT_EQ(ReleaseRes("shared.bin"), 0); // not held any more
        // Reloaded on the next request, with the same bytes.
        auto again = Fetch("shared.bin");
        ASSERT_TRUE(again.has_value());
        // The same size and seed give the same bytes again, so the input need not be kept from the
        // start of the round.
        auto expected = RandomBytes(5000, 1);
        EXPECT_EQ(*again, std::string(expected.begin(), expected.end()));
    }
}

TEST(ResourceSharing, PackedEntriesDecodeToTheirBytes)
{
    std::string text;
    for (int i = 0; i < 4000; ++i) {
        // The number wraps at 97, so the text repeats every 97 lines. That is 10 lines of 22 bytes
        // and 87 of 23, or 2221 bytes, which gives the packer long matches at a distance, unlike
        // the run of spaces or the noise below.
        text += "line " + std::to_string(i % 97) + " of a mesh file\n";
    }
    std::vector<ArchiveInput> inputs = {
        {"empty", {}},
        {"one", TextBytes("x")},
        {"text", TextBytes(text)},
        {"noise", RandomBytes(70000, 7)},
        {"spaces", std::vector<uint8_t>(10000, ' ')},
    };
    TempDir dir;
    Archive archive(dir, "packed.rpk", inputs, true);
    ASSERT_TRUE(archive.Add());
    for (const auto& input : inputs) {
        // An optional without a value is not equal to an empty string, so the entry "empty" must
        // come back as a non-null pointer with size 0.
        EXPECT_EQ(Fetch(input.name), std::string(input.bytes.begin(), input.bytes.end())) << input.name;
    }
}

// The record's size below the packed stream's own length: the bytes served
// would be a cut copy of the resource, so the entry counts as damaged.
TEST(ResourceSharing, PackedEntryShorterThanItsStreamIsDamaged)
{
    TempDir dir;
    auto image = *BuildArchive({{"greeting", TextBytes("hello, world")}}, true);
    PutU32LE(&image[RecordOffset(0) + 28], 5);
    std::string path = dir.Write("short.rpk", image);
    ASSERT_EQ(AddResFile(path.c_str()), 1);
    errno = 0;
    EXPECT_EQ(Fetch("greeting"), std::nullopt);
    EXPECT_EQ(errno, EBADMSG);
    EXPECT_EQ(ReleaseResFile(path.c_str()), 1);
}

TEST(ResourceFiles, ReleaseResFileKeepsHeldEntriesAndFreesTheRest)
{
    TempDir dir;
    Archive archive(dir, "held.rpk", {{"kept", TextBytes("still here")}, {"dropped", TextBytes("gone")}});
    ASSERT_TRUE(archive.Add());
    uint32_t size = 0;
    const char* kept = static_cast<const char*>(GetRes("kept", &size));
    ASSERT_NE(kept, nullptr);

    // The result is 0 because one entry is still held. The entry "dropped", which nobody holds,
    // goes at once, while the block behind kept must stay valid.
    EXPECT_EQ(ReleaseResFile(archive.path().c_str()), 0);
    EXPECT_EQ(std::string(kept, size), "still here");
    EXPECT_EQ(Fetch("dropped"), std::nullopt);
    // This takes a second reference to the entry, which is why the next release gives 1 and the
    // one after it 0.
    EXPECT_EQ(GetRes("kept", &size), kept); // still listed and shared
    EXPECT_EQ(ReleaseRes("kept"), 1);
    EXPECT_EQ(ReleaseRes("kept"), 0);

    // The archive's name compares without regard to case too.
    std::string upper = archive.path();
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, and a path may hold bytes above 127. The upper-case path serves only as
        // a key here; no file is opened by it.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // With no references left the archive can go completely, so the result is now 1. Giving back
    // the last reference to "kept" had not removed the archive by itself.
    EXPECT_EQ(ReleaseResFile(upper.c_str()), 1);
    EXPECT_EQ(ReleaseResFile(archive.path().c_str()), 0);
    EXPECT_EQ(Fetch("kept"), std::nullopt);
}

TEST(ResourceFiles, EmptyDirectoryCountsAsAdded)
{
    TempDir dir;
    Archive archive(dir, "empty.rpk", {});
    EXPECT_TRUE(archive.Add());
    // Adding succeeded, yet there is no entry to list the archive by, so releasing it finds
    // nothing. The destructor's loop ends on the same 0.
    EXPECT_EQ(ReleaseResFile(archive.path().c_str()), 0); // never listed
    EXPECT_EQ(AddResFile(dir.Path("missing.rpk").c_str()), 0);
    EXPECT_EQ(AddResFile(dir.Root().c_str()), 0); // a folder is not an archive
}

TEST(LooseFiles, SearchPathWithBackslashFindsListsAndClosesTheFile)
{
    TempDir dir;
    dir.Write("sub/loose.bin", TextBytes("version 1"));
    const std::string prefix = dir.Path("sub") + "\\";
    const std::string full = prefix + "loose.bin";
    ASSERT_EQ(AddSearchPath(prefix.c_str()), 1);
    const size_t descriptors = OpenDescriptors();

    uint32_t size = 0;
    const void* data = GetRes("loose.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "version 1");
    EXPECT_EQ(OpenDescriptors(), descriptors + 1);
    EXPECT_EQ(GetRes(full.c_str(), &size), data); // listed under the full path
    EXPECT_EQ(ReleaseRes("loose.bin"), 1);
    EXPECT_EQ(ReleaseRes("loose.bin"), 0);
    EXPECT_EQ(OpenDescriptors(), descriptors);  // closed with its last release
    EXPECT_EQ(ReleaseResFile(full.c_str()), 0); // and no longer listed

    dir.Write("sub/loose.bin", TextBytes("version 2"));
    EXPECT_EQ(Fetch("loose.bin"), "version 2");
    EXPECT_EQ(FreeSearchPath(prefix.c_str()), 1);
    EXPECT_EQ(Fetch("loose.bin"), std::nullopt);
}

TEST(LooseFiles, SearchPathsAreTriedInTheOrderAdded)
{
    TempDir dir;
    dir.Write("one/same.txt", TextBytes("one"));
    dir.Write("two/same.txt", TextBytes("two"));
    dir.Write("two/only.txt", TextBytes("only two"));
    const std::string one = dir.Path("one") + "/";
    const std::string two = dir.Path("two") + "\\";
    ASSERT_EQ(AddSearchPath(one.c_str()), 1);
    ASSERT_EQ(AddSearchPath(two.c_str()), 1);
    EXPECT_EQ(Fetch("same.txt"), "one");
    EXPECT_EQ(Fetch("only.txt"), "only two");
    EXPECT_EQ(FreeSearchPath(one.c_str()), 1);
    // With the first path gone, the same name falls through to the next path in the list.
    EXPECT_EQ(Fetch("same.txt"), "two");
    EXPECT_EQ(FreeSearchPath(two.c_str()), 1);
}

TEST(LooseFiles, ArchiveEntriesComeBeforeFilesOnDisk)
{
    TempDir dir;
    dir.Write("disk/both.txt", TextBytes("from disk"));
    const std::string prefix = dir.Path("disk") + "/";
    // The entry's name is the full path of the file on disk, so both places can answer for prefix
    // + "both.txt", and the differing contents tell which one did.
    Archive archive(dir, "both.rpk", {{prefix + "both.txt", TextBytes("from archive")}});
    ASSERT_TRUE(archive.Add());
    ASSERT_EQ(AddSearchPath(prefix.c_str()), 1);
    EXPECT_EQ(Fetch("both.txt"), "from archive"); // path + name is an entry
    EXPECT_EQ(FreeSearchPath(prefix.c_str()), 1);
}

TEST(LooseFiles, NamesThatDoNotFitTheLookupBufferAreNotTried)
{
    TempDir dir;
    // A folder whose path with a trailing slash is exactly 250 characters.
    std::string folder = dir.Root().string() + "/";
    while (folder.size() < 250) {
        folder += std::string(std::min<size_t>(100, 249 - folder.size()), 'd') + "/";
    }
    ASSERT_EQ(folder.size(), 250u);
    const std::string relative = folder.substr(dir.Root().string().size() + 1);
    dir.Write(relative + "fits.bin", TextBytes("fits"));       // 258 characters
    dir.Write(relative + "fits1.bin", TextBytes("just fits")); // 259 and the NUL: 260 bytes
    dir.Write(relative + "fits12.bin", TextBytes("too long")); // 260
    ASSERT_EQ(AddSearchPath(folder.c_str()), 1);
    EXPECT_EQ(Fetch("fits.bin"), "fits");
    EXPECT_EQ(Fetch("fits1.bin"), "just fits");
    EXPECT_EQ(Fetch("fits12.bin"), std::nullopt);
    EXPECT_EQ(Fetch(std::string(300, 'n')), std::nullopt);
    EXPECT_EQ(FreeSearchPath(folder.c_str()), 1);
}

TEST(SearchPaths, CountsAndTheLimitOf512)
{
    EXPECT_EQ(AddSearchPath("counted\\"), 1);
    // Adding a path again raises its count, so it takes two FreeSearchPath calls to remove it.
    // Only the call that removes it gives 1; a path still counted and an unknown path both give 0.
    EXPECT_EQ(AddSearchPath("counted\\"), 1);
    EXPECT_EQ(FreeSearchPath("counted\\"), 0); // still counted once
    EXPECT_EQ(FreeSearchPath("counted\\"), 1);
    EXPECT_EQ(FreeSearchPath("counted\\"), 0); // gone
    EXPECT_EQ(FreeSearchPath("COUNTED\\"), 0); // paths compare exactly

    for (int i = 0; i < 512; ++i) {
        // Reaching exactly 512 needs an empty list at the start, so a test that leaves a search
        // path behind would make this loop fail.
        ASSERT_EQ(AddSearchPath(("p" + std::to_string(i) + "\\").c_str()), 1) << i;
    }
    EXPECT_EQ(AddSearchPath("one too many\\"), 0);
    EXPECT_EQ(AddSearchPath("p7\\"), 1); // counting an existing one needs no slot
    // Takes back the extra count on p7 from the line above. Without it, the loop below would get 0
    // for p7 instead of 1.
    EXPECT_EQ(FreeSearchPath("p7\\"), 0);
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(FreeSearchPath(("p" + std::to_string(i) + "\\").c_str()), 1) << i;
    }
}

// Broken archives: every case starts from a good archive of three entries
// and breaks one thing; the library must neither crash nor loop, and serve
// exactly the entries that are still sound. Each case also names the one
// fault the directory reader reports for it, so that a case refused by some
// other check (one that happens to catch it first) shows up.
TEST(BrokenArchives, AreReadWithoutCrashingOrLooping)
{
    using Image = std::vector<uint8_t>;
    using enum ArchiveFault;
    auto field = [](Image& image, size_t record, int word, uint32_t value) {
        PutU32LE(&image[RecordOffset(record) + 4 * word], value);
    };
    auto size = [](const Image& image) { return static_cast<uint32_t>(image.size()); };
    enum { kUsed = 0, kNameOffset = 3, kNameLength = 4, kDataOffset = 5, kStored = 6, kSize = 7, kNext = 9 };

    const struct {
        const char* name;
        bool packed;
        std::function<void(Image&)> breakIt;
        int added;
        const char* served; // which of a, b, c stay readable
        std::optional<ArchiveFault> fault;
    } cases[] = {
        {"empty file", false, [](Image& i) { i.clear(); }, 0, "", {}},
        {"truncated header", false, [](Image& i) { i.resize(23); }, 0, "", {}},
        {"usedCount 0", false, [](Image& i) { PutU32LE(&i[12], 0); }, 1, "", {}},
        {"usedCount stops early", false, [](Image& i) { PutU32LE(&i[12], 2); }, 1, "ab", {}},
        {"usedCount beyond the chain", false, [](Image& i) { PutU32LE(&i[12], 1000); }, 1, "abc", {}},
        {"unused record", false, [&](Image& i) { field(i, 1, kUsed, 0); }, 1, "ac", {}},
        {"firstEntry past the end", false, [&](Image& i) { PutU32LE(&i[8], size(i) + 100); }, 1, "", RecordOutside},
        {"truncated record", false, [&](Image& i) { field(i, 1, kNext, size(i) - 20); }, 1, "ab", RecordOutside},
        {"nextEntry past 2^31", false, [&](Image& i) { field(i, 0, kNext, 0xFFFFFFF0u); }, 1, "a", RecordOutside},
        {"chain loops back", false,
         [&](Image& i) {
             field(i, 2, kNext, RecordOffset(0));
             PutU32LE(&i[12], 100);
         },
         1, "abc", ChainLoop},
        {"unused record loops on itself", false,
         [&](Image& i) {
             field(i, 1, kUsed, 0);
             field(i, 1, kNext, RecordOffset(1));
         },
         1, "a", ChainLoop},
        {"nameLength 0", false, [&](Image& i) { field(i, 1, kNameLength, 0); }, 1, "ac", NameLength},
        // Padded, so that 1025 name bytes (holding the name's NUL) lie inside
        // the file and only the length limit refuses them.
        {"nameLength 1025", false,
         [&](Image& i) {
             i.resize(i.size() + 2048, 0);
             field(i, 1, kNameLength, 1025);
         },
         1, "ac", NameLength},
        {"name past the end", false, [&](Image& i) { field(i, 1, kNameOffset, size(i)); }, 1, "ac", NameOutside},
        {"name across the end", false,
         [&](Image& i) {
             field(i, 1, kNameOffset, size(i) - 2);
             field(i, 1, kNameLength, 10);
         },
         1, "ac", NameOutside},
        {"name without NUL", false,
         [&](Image& i) { i[GetU32LE(&i[RecordOffset(1) + 12]) + GetU32LE(&i[RecordOffset(1) + 16]) - 1] = 'x'; }, 1,
         "ac", NameUnterminated},
        {"data past the end", false, [&](Image& i) { field(i, 1, kDataOffset, size(i) - 1); }, 1, "ac", DataOutside},
        {"data offset wraps", false,
         [&](Image& i) {
             field(i, 1, kDataOffset, 0xFFFFFFF0u);
             field(i, 1, kSize, 0x20);
         },
         1, "ac", DataOutside},
        {"plain size beyond the file", false, [&](Image& i) { field(i, 1, kSize, 0x7FFFFFFF); }, 1, "ac", DataOutside},
        {"packed data past the end", true, [&](Image& i) { field(i, 1, kStored, size(i)); }, 1, "ac", DataOutside},
        {"packed size out of reach", true, [&](Image& i) { field(i, 1, kSize, 0xFFFFFFF0u); }, 1, "ac",
         SizeUnreachable},
    };

    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string prefix = "broken" + std::to_string(index++) + "-";
        std::vector<ArchiveInput> inputs = {
            {prefix + "a", TextBytes("alpha alpha alpha")},
            {prefix + "b", TextBytes("bravo bravo bravo")},
            {prefix + "c", TextBytes("charlie charlie")},
        };
        Image image = *BuildArchive(inputs, c.packed);
        c.breakIt(image);
        std::string path = dir.Write("broken.rpk", image);
        EXPECT_EQ(AddResFile(path.c_str()), c.added);
        for (const auto& input : inputs) {
            bool expected = std::string(c.served).find(input.name.back()) != std::string::npos;
            auto got = Fetch(input.name);
            EXPECT_EQ(got.has_value(), expected) << input.name;
            if (got && expected) {
                EXPECT_EQ(*got, std::string(input.bytes.begin(), input.bytes.end())) << input.name;
            }
        }
        ReleaseResFile(path.c_str());

        std::vector<ArchiveFault> faults;
        Win32Stream stream;
        ArchiveHeader header;
        if (stream.Open(path.c_str(), "rb", 10) != 0 && ReadArchiveHeader(stream, header)) {
            ArchiveListener listener;
            listener.fault = [&](uint32_t, ArchiveFault fault) { faults.push_back(fault); };
            ReadArchiveDirectory(stream, header, listener);
        }
        EXPECT_EQ(faults, c.fault ? std::vector<ArchiveFault>{*c.fault} : std::vector<ArchiveFault>{});
    }
}

// A packed entry whose data the decoder can tell is not whole is refused,
// every time it is asked for, with errno EBADMSG; the entries beside it stay
// readable and the archive can be closed.
TEST(BrokenArchives, APackedEntryThatDoesNotDecodeWholeIsRefused)
{
    using Image = std::vector<uint8_t>;
    // Text, so that its code is far shorter than its bytes: half the code
    // runs out long before the entry's size is reached.
    std::string text;
    for (int i = 0; text.size() < 6000; ++i) {
        text += "line " + std::to_string(i * 7919 % 1000) + " of the damaged entry\n";
    }
    const Bytes payload = TextBytes(text);
    const uint32_t size = static_cast<uint32_t>(payload.size());
    auto dataOf = [](const Image& i) { return GetU32LE(&i[RecordOffset(1) + 20]); };
    auto storedOf = [](const Image& i) { return GetU32LE(&i[RecordOffset(1) + 24]); };
    const struct {
        const char* name;
        std::function<void(Image&)> breakIt;
    } cases[] = {
        {"header length one short", [&](Image& i) { PutU32LE(&i[dataOf(i)], size - 1); }},
        {"header length one long", [&](Image& i) { PutU32LE(&i[dataOf(i)], size + 1); }},
        {"code cut to half", [&](Image& i) { PutU32LE(&i[RecordOffset(1) + 24], storedOf(i) / 2); }},
        {"noise over header and code",
         [&](Image& i) {
             const Bytes noise = RandomBytes(storedOf(i), 4);
             std::copy(noise.begin(), noise.end(), i.begin() + dataOf(i));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Image image = *BuildArchive(
            {{"before", TextBytes("first entry")}, {"damaged", payload}, {"after", TextBytes("last entry")}}, true);
        c.breakIt(image);
        const std::string path = dir.Write("damaged.rpk", image);
        ASSERT_EQ(AddResFile(path.c_str()), 1);
        for (int attempt = 0; attempt < 2; ++attempt) {
            errno = 0;
            EXPECT_FALSE(Fetch("damaged").has_value());
            EXPECT_EQ(errno, EBADMSG);
        }
        EXPECT_EQ(Fetch("before"), "first entry");
        EXPECT_EQ(Fetch("after"), "last entry");
        EXPECT_EQ(ReleaseRes("damaged"), 0);
        EXPECT_EQ(ReleaseResFile(path.c_str()), 1);
    }
}

// Noise after an intact header that decodes to the entry's size within its
// stored bytes cannot be told from data: it is served, inside its block.
TEST(BrokenArchives, NoiseTheDecoderCannotTellKeepsItsSizeAndStaysInsideItsBlock)
{
    TempDir dir;
    auto image = *BuildArchive({{"garbled", RandomBytes(3000, 3)}}, true);
    const uint32_t data = GetU32LE(&image[RecordOffset(0) + 20]);
    const uint32_t stored = GetU32LE(&image[RecordOffset(0) + 24]);
    auto noise = RandomBytes(stored - 4, 4);
    std::copy(noise.begin(), noise.end(), image.begin() + data + 4);
    std::string path = dir.Write("garbled.rpk", image);
    ASSERT_EQ(AddResFile(path.c_str()), 1);
    auto got = Fetch("garbled");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), 3000u);
    EXPECT_EQ(ReleaseResFile(path.c_str()), 1);
}

} // namespace
