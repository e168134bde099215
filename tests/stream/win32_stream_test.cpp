// Win32Stream over real files in a fresh folder per test.
#include "stream/win32_stream.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks Win32Stream against real files: a test writes known bytes, runs stream calls, then
// compares the return values, LastCount, Tell and the file read back through GetFile. The fixture
// supplies a folder and Make fills a file in it. Most of the larger tests walk a table of cases
// and open a new stream on a rewritten file for each row. The file is usually read back while the
// stream is still open, so written data must be visible without Close or Flush. The constant here
// is what Tell answers when no file is open, which keeps that apart from position 0.
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

class Win32StreamTest : public ::testing::Test {
protected:
    // Rows of one table reuse the same name, so they rely on PutFile replacing what the previous
    // row left, including a file that had grown.
    std::string Make(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir.Path(name);
        PutFile(path, bytes);
        return path;
    }

    // googletest builds a new fixture object for each test, so no files carry over between tests.
    // Streams are locals of the test bodies and are therefore destroyed before this member.
    TempDir dir;
};

// Joins the parts in the order given. Empty parts add nothing, so the same expression also serves
// rows with nothing cut or inserted.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The range must lie inside bytes, since nothing is checked here. A count of 0 at the very end is
// valid: the cut of 500 at 1000 asks for Slice(original, 1500, 0) and gets an empty block.
Bytes Slice(const Bytes& bytes, size_t from, size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

} // namespace

TEST_F(Win32StreamTest, OpenModes)
{
    struct Case {
        const char* mode;
        bool exists; // "hello" is there before the open
        uint32_t opened;
        uint32_t size;     // right after opening
        uint32_t position; // right after opening
        bool writes;       // a 'Z' written at the position lands
        bool reads;        // the first byte can be read back
        // Null means the file must still be missing after a refused open.
        const char* after; // file content after the write
    };
    // The first of the letters r, w, a that applies, in that order, picks the behaviour, and a
    // plus sign adds the other direction. The letter b alone opens nothing, and r with a plus sign
    // still does not create a missing file.
    const Case cases[] = {
        {"rb", false, 0, 0, 0, false, false, nullptr},
        {"r+", false, 0, 0, 0, false, false, nullptr},
        {"r", true, 1, 5, 0, false, true, "hello"},
        {"rb+", true, 1, 5, 0, true, true, "Zello"},
        {"w", true, 1, 0, 0, true, false, "Z"},
        {"wb+", false, 1, 0, 0, true, true, "Z"},
        {"a", true, 1, 5, 5, true, false, "helloZ"},
        {"ab", false, 1, 0, 0, true, false, "Z"},
        {"a+b", true, 1, 5, 5, true, true, "helloZ"},
        {"wr", true, 1, 5, 0, false, true, "hello"}, // 'r' decides: no truncation
        {"aw", true, 1, 0, 0, true, false, "Z"},     // 'w' decides over 'a'
        {"b", true, 0, 0, 0, false, false, "hello"},
        {"", true, 0, 0, 0, false, false, "hello"},
        {"x+", false, 0, 0, 0, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode \"") + c.mode + (c.exists ? "\" on an existing file" : "\" on a missing file"));
        const std::string path = dir.Path("open.bin");
        // The previous row may have left a file behind. Removing a missing one is no error.
        std::filesystem::remove(path);
        if (c.exists) {
            PutFile(path, std::string("hello"));
        }
        Win32Stream stream;
        ASSERT_EQ(stream.Open(path.c_str(), c.mode, 0), c.opened);
        if (c.opened == 0) {
            EXPECT_EQ(stream.FileName(), nullptr);
            // A refused open must neither create the file nor remove one that was there; the
            // content check below also rules out truncation.
            EXPECT_EQ(std::filesystem::exists(path), c.exists);
            if (c.after != nullptr) {
                EXPECT_EQ(GetFile(path), Bytes(c.after, c.after + std::strlen(c.after)));
            }
            continue;
        }
        EXPECT_EQ(stream.Size(), c.size);
        EXPECT_EQ(stream.Tell(), c.position);
        // The write goes to the position the open chose: at 0 it turns hello into Zello, at 5 it
        // gives helloZ.
        EXPECT_EQ(stream.WriteU8('Z', 1), c.writes ? 1u : 0u);
        ASSERT_EQ(stream.Seek(0), 1u);
        const uint8_t first = stream.ReadU8(1);
        // The value alone cannot show a refused read, so the count decides. It must drop to 0 on a
        // write-only stream although a byte has just been written.
        EXPECT_EQ(stream.LastCount(), c.reads ? 1u : 0u);
        if (c.reads) {
            EXPECT_EQ(first, static_cast<uint8_t>(c.after[0]));
        }
        EXPECT_EQ(GetFile(path), Bytes(c.after, c.after + std::strlen(c.after)));
    }
}

TEST_F(Win32StreamTest, AppendModeOnlyPlacesThePosition)
{
    // Windows has no append-only writes: after a seek, 'a' writes in place.
    const std::string path = Make("append.bin", Bytes{'a', 'b', 'c'});
    Win32Stream stream;
    ASSERT_EQ(stream.Open(path.c_str(), "ab", 0), 1u);
    ASSERT_EQ(stream.Seek(1), 1u);
    EXPECT_EQ(stream.WriteU8('X', 1), 1u);
    // The X replaces the b at offset 1. A file that forced writes to its end would hold abcX
    // instead.
    EXPECT_EQ(GetFile(path), (Bytes{'a', 'X', 'c'}));
}

TEST_F(Win32StreamTest, OpenOnceCloseAndOpenAgain)
{
    const std::string first = Make("first.bin", Bytes{1, 2, 3});
    const std::string second = Make("second.bin", Bytes{9});
    Win32Stream stream;
    EXPECT_STREQ(stream.TypeName(), "WIN32");
    EXPECT_EQ(stream.FileName(), nullptr);

    ASSERT_EQ(stream.Open(first.c_str(), "rb", 0), 1u);
    EXPECT_STREQ(stream.FileName(), first.c_str());
    // STREQ above compares the text and this compares the pointers, so the name stays valid after
    // the caller's string is gone.
    EXPECT_NE(stream.FileName(), first.c_str()); // a copy, not the caller's string
    // Opening an open stream is refused, not treated as a reopen. The read below gives 1, the
    // first byte of the first file, where the second would give 9.
    EXPECT_EQ(stream.Open(second.c_str(), "rb", 0), 0u);
    EXPECT_STREQ(stream.FileName(), first.c_str());
    EXPECT_EQ(stream.ReadU8(1), 1u);

    EXPECT_EQ(stream.Close(), 1u);
    EXPECT_EQ(stream.FileName(), nullptr);
    // Only the first Close had a file to close, so the second reports 0. The object can still be
    // opened again afterwards.
    EXPECT_EQ(stream.Close(), 0u);

    ASSERT_EQ(stream.Open(second.c_str(), "rb", 0), 1u);
    EXPECT_STREQ(stream.FileName(), second.c_str());
    EXPECT_EQ(stream.ReadU8(1), 9u);
}

TEST_F(Win32StreamTest, FoldersAreNotFiles)
{
    std::filesystem::create_directories(dir.Path("folder"));
    // The modes cover reading, updating and appending, since an append open might otherwise try to
    // create something under the folder's name.
    for (const char* mode : {"rb", "r+", "ab"}) {
        SCOPED_TRACE(mode);
        Win32Stream stream;
        EXPECT_EQ(stream.Open(dir.Path("folder").c_str(), mode, 0), 0u);
        EXPECT_EQ(stream.Size(), 0u);
    }
}

TEST_F(Win32StreamTest, EveryFlagCombinationOpens)
{
    const std::string path = Make("flags.bin", Bytes{0x5A});
    // Counting from 0 to 31 goes through all combinations of the five lowest bits of the third
    // argument; none may stop a plain read.
    for (uint32_t flags = 0; flags < 32; ++flags) {
        SCOPED_TRACE(flags);
        Win32Stream stream;
        ASSERT_EQ(stream.Open(path.c_str(), "rb", flags), 1u);
        EXPECT_EQ(stream.ReadU8(1), 0x5Au);
    }
}

TEST_F(Win32StreamTest, WithoutFileEverythingFailsQuietly)
{
    const std::string path = Make("closed.bin", Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    Win32Stream never;
    Win32Stream closed;
    ASSERT_EQ(closed.Open(path.c_str(), "rb+", 0), 1u);
    // Leaves LastCount at 4 before closing, so the zeros expected in the loop have to come from
    // the failing reads and not from a fresh object.
    closed.ReadU32(1);
    ASSERT_EQ(closed.LastCount(), 4u);
    ASSERT_EQ(closed.Close(), 1u);

    for (Win32Stream* stream : {&never, &closed}) {
        SCOPED_TRACE(stream == &never ? "never opened" : "closed");
        uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(stream->Size(), 0u);
        EXPECT_EQ(stream->Tell(), kNoPosition);
        // Without a file the stream counts as being at its end, so a loop that reads until AtEnd
        // stops.
        EXPECT_EQ(stream->AtEnd(), 1u);
        EXPECT_EQ(stream->Seek(0), 0u);
        EXPECT_EQ(stream->Skip(1), 0u);
        EXPECT_EQ(stream->SeekEdge(1), 0u);
        EXPECT_EQ(stream->Truncate(), 0u);
        stream->Flush();
        EXPECT_EQ(stream->ReadU32(1), 0u);
        EXPECT_EQ(stream->LastCount(), 0u);
        EXPECT_EQ(stream->ReadU16At(2, 0), 0u);
        EXPECT_EQ(stream->ReadBytes(buffer, 4, 1), 0u);
        EXPECT_EQ(stream->LastCount(), 0u);
        // The failed ReadBytes must leave the caller's memory alone, not fill it with zeros.
        EXPECT_EQ(buffer[0], 0xAAu);
        EXPECT_EQ(stream->WriteU8(1, 1), 0u);
        EXPECT_EQ(stream->WriteBytesAt(buffer, 4, 0, 1), 0u);
        EXPECT_EQ(stream->WriteString("x", 0), 0u);
        EXPECT_EQ(stream->Cut(1, nullptr), 0u);
        EXPECT_EQ(stream->Insert(1, buffer, 1), 0u);
    }
    // The closed stream had been open for writing on this file, so a write, cut or insert that
    // still got through would show here.
    EXPECT_EQ(GetFile(path), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Each form under both values of advance, from position 3 (positioned forms
// at 20): advance zero ends at 3, non-zero after the data.
TEST_F(Win32StreamTest, AdvanceRuleOfEveryForm)
{
    constexpr uint32_t kStart = 3;
    constexpr uint32_t kAt = 20;
    // Each byte is 0x10 plus its offset, so a value tells where it was read: 0x13 comes from
    // offset 3 and 0x24 from offset 20. None is zero, so ReadString finds no terminator and takes
    // its full capacity of 5.
    Bytes original(32);
    for (size_t i = 0; i < original.size(); ++i) {
        original[i] = static_cast<uint8_t>(0x10 + i);
    }
    struct Case {
        const char* name;
        bool positioned;
        uint32_t moved;  // LastCount and the distance advanced
        uint32_t result; // the value read, or the count written
        Bytes written;   // the bytes the file must hold at the target
        // The second argument is the advance value. The narrower reads are widened to uint32_t so
        // that all forms fit one signature.
        std::function<uint32_t(Win32Stream&, uint32_t)> op;
    };
    // The lambdas capture these buffers by reference, so they must outlive the table. What lands
    // in them is not compared here, only the counts.
    char text[8];
    uint8_t block[4];
    const uint8_t source[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    // Multi-byte values are written low byte first, so 0xC2C1 must appear in the file as C1 C2.
    // WriteString counts its terminator, hence 3 for a text of two letters.
    const std::vector<Case> cases = {
        {"ReadU8", false, 1, 0x13, {}, [](Win32Stream& s, uint32_t a) { return uint32_t{s.ReadU8(a)}; }},
        {"ReadU16", false, 2, 0x1413, {}, [](Win32Stream& s, uint32_t a) { return uint32_t{s.ReadU16(a)}; }},
        {"ReadU32", false, 4, 0x16151413, {}, [](Win32Stream& s, uint32_t a) { return s.ReadU32(a); }},
        {"ReadString", false, 5, 5, {}, [&](Win32Stream& s, uint32_t a) { return s.ReadString(text, 5, a); }},
        {"ReadBytes", false, 4, 4, {}, [&](Win32Stream& s, uint32_t a) { return s.ReadBytes(block, 4, a); }},
        {"WriteU8", false, 1, 1, {0xC1}, [](Win32Stream& s, uint32_t a) { return s.WriteU8(0xC1, a); }},
        {"WriteU16", false, 2, 2, {0xC1, 0xC2}, [](Win32Stream& s, uint32_t a) { return s.WriteU16(0xC2C1, a); }},
        {"WriteU32",
         false,
         4,
         4,
         {0xC1, 0xC2, 0xC3, 0xC4},
         [](Win32Stream& s, uint32_t a) { return s.WriteU32(0xC4C3C2C1, a); }},
        {"WriteString", false, 3, 3, {'h', 'i', 0}, [](Win32Stream& s, uint32_t a) { return s.WriteString("hi", a); }},
        {"WriteBytes",
         false,
         4,
         4,
         {0xA1, 0xA2, 0xA3, 0xA4},
         [&](Win32Stream& s, uint32_t a) { return s.WriteBytes(source, 4, a); }},
        {"ReadU8At", true, 1, 0x24, {}, [](Win32Stream& s, uint32_t a) { return uint32_t{s.ReadU8At(kAt, a)}; }},
        {"ReadU16At", true, 2, 0x2524, {}, [](Win32Stream& s, uint32_t a) { return uint32_t{s.ReadU16At(kAt, a)}; }},
        {"ReadU32At", true, 4, 0x27262524, {}, [](Win32Stream& s, uint32_t a) { return s.ReadU32At(kAt, a); }},
        {"ReadStringAt", true, 5, 5, {}, [&](Win32Stream& s, uint32_t a) { return s.ReadStringAt(text, 5, kAt, a); }},
        {"ReadBytesAt", true, 4, 4, {}, [&](Win32Stream& s, uint32_t a) { return s.ReadBytesAt(block, 4, kAt, a); }},
        {"WriteU8At", true, 1, 1, {0xC1}, [](Win32Stream& s, uint32_t a) { return s.WriteU8At(0xC1, kAt, a); }},
        {"WriteU16At",
         true,
         2,
         2,
         {0xC1, 0xC2},
         [](Win32Stream& s, uint32_t a) { return s.WriteU16At(0xC2C1, kAt, a); }},
        {"WriteU32At",
         true,
         4,
         4,
         {0xC1, 0xC2, 0xC3, 0xC4},
         [](Win32Stream& s, uint32_t a) { return s.WriteU32At(0xC4C3C2C1, kAt, a); }},
        {"WriteStringAt",
         true,
         3,
         3,
         {'h', 'i', 0},
         [](Win32Stream& s, uint32_t a) { return s.WriteStringAt("hi", kAt, a); }},
        {"WriteBytesAt",
         true,
         4,
         4,
         {0xA1, 0xA2, 0xA3, 0xA4},
         [&](Win32Stream& s, uint32_t a) { return s.WriteBytesAt(source, 4, kAt, a); }},
    };
    for (const Case& c : cases) {
        for (uint32_t advance : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.name) + (advance ? " advancing" : " in place"));
            // Rewritten for both advance values, because a write form has already changed the file
            // on the first pass.
            const std::string path = Make("advance.bin", original);
            Win32Stream stream;
            ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
            ASSERT_EQ(stream.Seek(kStart), 1u);
            EXPECT_EQ(c.op(stream, advance), c.result);
            EXPECT_EQ(stream.LastCount(), c.moved);
            const uint32_t target = c.positioned ? kAt : kStart;
            // In place means back at 3 even for the positioned forms, not at their target 20.
            // WriteU16At, for example, ends at 22 when advancing and at 3 otherwise.
            EXPECT_EQ(stream.Tell(), advance ? target + c.moved : kStart);

            Bytes expected = original;
            // Read forms have an empty written block, so for them this copies nothing and the file
            // must equal the original.
            std::copy(c.written.begin(), c.written.end(), expected.begin() + target);
            EXPECT_EQ(GetFile(path), expected);
        }
    }
}

TEST_F(Win32StreamTest, IntegersAreLittleEndianAndShortReadsFillZeros)
{
    const std::string path = Make("ints.bin", Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    Win32Stream stream;
    ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
    EXPECT_EQ(stream.ReadU16(1), 0x0201u);
    EXPECT_EQ(stream.ReadU32(1), 0x06050403u);
    EXPECT_EQ(stream.AtEnd(), 1u);
    EXPECT_EQ(stream.ReadU8(1), 0u);
    // A zero result could also be a stored zero byte; LastCount is what tells the end of the data
    // apart.
    EXPECT_EQ(stream.LastCount(), 0u);

    // Only 05 and 06 are left at offset 4. They fill the low bytes and the missing high ones
    // become zero, giving 0x00000605 with a count of 2.
    EXPECT_EQ(stream.ReadU32At(4, 1), 0x0605u);
    EXPECT_EQ(stream.LastCount(), 2u);
    EXPECT_EQ(stream.ReadU16At(5, 0), 0x06u);
    EXPECT_EQ(stream.LastCount(), 1u);

    uint8_t block[10] = {};
    // Ten bytes are asked for but only four follow offset 2. The call returns the four it got and
    // advances by those, to 6.
    EXPECT_EQ(stream.ReadBytesAt(block, 10, 2, 1), 4u);
    EXPECT_EQ(stream.Tell(), 6u);
    EXPECT_EQ(block[0], 0x03u);
    EXPECT_EQ(block[3], 0x06u);

    EXPECT_EQ(stream.WriteU32At(0xDDCCBBAAu, 0, 1), 4u);
    // Continues at 4, where the advancing write before it ended, so the two writes together cover
    // the six bytes exactly.
    EXPECT_EQ(stream.WriteU16(0x2211, 1), 2u);
    EXPECT_EQ(GetFile(path), (Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22}));
}

TEST_F(Win32StreamTest, ReadStringStopsAtNulCapacityOrEnd)
{
    struct Case {
        const char* name;
        Bytes content;
        uint32_t capacity;
        const char* stored; // null: the buffer stays untouched
        uint32_t consumed;
    };
    // The capacity includes the terminator, yet that many bytes are consumed. With capacity 4 on
    // abcdef the d is read and then overwritten by the NUL, so the next read starts at e.
    const Case cases[] = {
        {"capacity reached", {'a', 'b', 'c', 'd', 'e', 'f'}, 4, "abc", 4},
        {"NUL first", {'a', 'b', 0, 'c', 'd'}, 10, "ab", 3},
        {"NUL as the last byte that fits", {'a', 'b', 0}, 3, "ab", 3},
        {"capacity 1", {'a', 'b', 'c'}, 1, "", 1},
        {"empty string", {0, 'x'}, 8, "", 1},
        // The NUL goes over the last byte consumed even at the end of data.
        {"unterminated at the end", {'a', 'b'}, 8, "a", 2},
        {"nothing left", {}, 8, "", 0},
        {"capacity 0", {'a', 'b', 'c'}, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make("string.bin", c.content);
        Win32Stream stream;
        ASSERT_EQ(stream.Open(path.c_str(), "rb", 0), 1u);
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(stream.ReadString(buffer, c.capacity, 1), c.consumed);
        EXPECT_EQ(stream.LastCount(), c.consumed);
        EXPECT_EQ(stream.Tell(), c.consumed);
        // With nothing left to read the buffer still receives an empty string; only capacity 0
        // stores nothing at all.
        if (c.stored != nullptr) {
            EXPECT_STREQ(buffer, c.stored);
        }
        // For capacity 0 this starts at index 0 and so proves the whole buffer untouched.
        for (size_t i = c.capacity; i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], '#') << "written past the capacity at " << i;
        }
    }
}

TEST_F(Win32StreamTest, SeekSkipEdgesAndTruncate)
{
    const std::string path = Make("seek.bin", Pattern(10));
    Win32Stream stream;
    ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
    ASSERT_EQ(stream.Seek(5), 1u);
    // A target before the start is refused and the position kept. Skip follows the same rule: from
    // 3, a step of -4 would reach -1.
    EXPECT_EQ(stream.Seek(-1), 0u);
    EXPECT_EQ(stream.Tell(), 5u);
    EXPECT_EQ(stream.Skip(-2), 1u);
    EXPECT_EQ(stream.Tell(), 3u);
    EXPECT_EQ(stream.Skip(-4), 0u);
    EXPECT_EQ(stream.Tell(), 3u);
    EXPECT_EQ(stream.AtEnd(), 0u);

    // Zero selects the end and non-zero the start.
    EXPECT_EQ(stream.SeekEdge(0), 1u);
    EXPECT_EQ(stream.Tell(), 10u);
    EXPECT_EQ(stream.AtEnd(), 1u);
    EXPECT_EQ(stream.SeekEdge(1), 1u);
    EXPECT_EQ(stream.Tell(), 0u);

    // Past the end is a valid place to be; nothing is read there.
    EXPECT_EQ(stream.Seek(14), 1u);
    // AtEnd holds at the size itself, 10 here, but not beyond it, so a loop testing only AtEnd
    // would not stop at 14.
    EXPECT_EQ(stream.AtEnd(), 0u);
    EXPECT_EQ(stream.ReadU8(1), 0u);
    EXPECT_EQ(stream.LastCount(), 0u);

    ASSERT_EQ(stream.Seek(4), 1u);
    // Truncate cuts at the current position. Success is any non-zero value here, not necessarily
    // 1.
    EXPECT_NE(stream.Truncate(), 0u);
    EXPECT_EQ(stream.Size(), 4u);
    EXPECT_EQ(GetFile(path), Slice(Pattern(10), 0, 4));
}

TEST_F(Win32StreamTest, CutMovesTheTailDownInChunks)
{
    constexpr uint32_t kSize = 1500;
    const Bytes original = Pattern(kSize);
    struct Case {
        uint32_t at;
        uint32_t count;
        bool keep; // read the removed bytes into a buffer
    };
    // The expected chunk is 512 bytes, so 1363 splits into 512, 512 and 339. The shift of 37 is
    // smaller than a chunk, so source and target overlap and the tail must be moved front to back,
    // or bytes not yet read would be overwritten.
    const Case cases[] = {
        {100, 37, true},   // tail of 1363 bytes: three chunks, the last partial
        {0, 1200, false},  // tail of 300: one partial chunk
        {476, 512, true},  // tail of exactly one chunk
        {1000, 500, true}, // nothing after the cut
        {513, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut " << c.count << " at " << c.at);
        const std::string path = Make("cut.bin", original);
        Win32Stream stream;
        ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
        ASSERT_EQ(stream.Seek(static_cast<int32_t>(c.at)), 1u);
        Bytes removed(c.count, 0);
        EXPECT_EQ(stream.Cut(c.count, c.keep ? removed.data() : nullptr), 1u);
        EXPECT_EQ(stream.Tell(), c.at);
        // Cut does not shorten the file; a caller who wants that must truncate afterwards, as done
        // below.
        EXPECT_EQ(stream.Size(), kSize);
        if (c.keep) {
            EXPECT_EQ(removed, Slice(original, c.at, c.count));
        }
        const Bytes kept = Concat({Slice(original, 0, c.at), Slice(original, c.at + c.count, kSize - c.at - c.count)});
        // The length stays; the last `count` bytes are what was there before.
        EXPECT_EQ(GetFile(path), Concat({kept, Slice(original, kSize - c.count, c.count)}));

        // Cut leaves the position at the cut point, and truncating there would lose the moved
        // tail. For the first row the right place is 1500 - 37 = 1463.
        ASSERT_EQ(stream.Seek(static_cast<int32_t>(kSize - c.count)), 1u);
        EXPECT_NE(stream.Truncate(), 0u);
        EXPECT_EQ(GetFile(path), kept);
    }
}

TEST_F(Win32StreamTest, CutBeyondTheDataFailsAndChangesNothing)
{
    const std::string path = Make("cut.bin", Pattern(600));
    Win32Stream stream;
    ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
    ASSERT_EQ(stream.Seek(590), 1u);
    uint8_t removed[11];
    // Ten bytes follow 590 and eleven are asked for. The request is refused as a whole, not
    // reduced to what is there, with or without a buffer for the removed bytes.
    EXPECT_EQ(stream.Cut(11, removed), 0u);
    EXPECT_EQ(stream.Cut(11, nullptr), 0u);
    ASSERT_EQ(stream.Seek(700), 1u);
    // Past the end even a cut of nothing fails, while the same cut inside the data succeeds in the
    // test above.
    EXPECT_EQ(stream.Cut(0, nullptr), 0u);
    EXPECT_EQ(GetFile(path), Pattern(600));
}

TEST_F(Win32StreamTest, InsertMovesTheTailUpInChunks)
{
    constexpr uint32_t kSize = 1300;
    const Bytes original = Pattern(kSize);
    struct Case {
        uint32_t at;
        uint32_t count;
        uint32_t advance;
    };
    // The tail moves to higher offsets here, so overlapping chunks have to be moved from the back
    // to the front, the reverse of Cut.
    const Case cases[] = {
        {200, 700, 1},   // tail of 1100: chunks of 512, 512 and 76
        {650, 1024, 0},  // the block is larger than the moved tail
        {0, 5, 0},       // the whole file moves
        {788, 3, 1},     // tail of exactly one chunk
        {kSize, 600, 1}, // at the end nothing moves
        {300, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << c.count << " at " << c.at << " advance " << c.advance);
        const std::string path = Make("insert.bin", original);
        const Bytes block = Pattern(c.count, 99);
        Win32Stream stream;
        ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
        ASSERT_EQ(stream.Seek(static_cast<int32_t>(c.at)), 1u);
        // The row with count 0 must succeed although data() of an empty vector may be null.
        EXPECT_EQ(stream.Insert(c.count, block.data(), c.advance), 1u);
        // Advancing ends behind the inserted block, at 200 + 700 = 900 for the first row;
        // otherwise the position stays where the block begins.
        EXPECT_EQ(stream.Tell(), c.advance ? c.at + c.count : c.at);
        EXPECT_EQ(GetFile(path), Concat({Slice(original, 0, c.at), block, Slice(original, c.at, kSize - c.at)}));
    }
}

TEST_F(Win32StreamTest, InsertPastTheEndLeavesZeros)
{
    const std::string path = Make("insert.bin", Bytes{1, 2, 3});
    Win32Stream stream;
    ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
    // Two bytes beyond the three that exist. The gap at offsets 3 and 4 must read as zeros once
    // the block lands at 5.
    ASSERT_EQ(stream.Seek(5), 1u);
    const uint8_t block[2] = {8, 9};
    EXPECT_EQ(stream.Insert(2, block, 1), 1u);
    EXPECT_EQ(stream.Tell(), 7u);
    EXPECT_EQ(GetFile(path), (Bytes{1, 2, 3, 0, 0, 8, 9}));
    // A null block with a non-zero count is refused before anything moves, so the file does not
    // grow either.
    EXPECT_EQ(stream.Insert(2, nullptr, 1), 0u);
    EXPECT_EQ(GetFile(path), (Bytes{1, 2, 3, 0, 0, 8, 9}));
}

TEST_F(Win32StreamTest, CutAtAndInsertAtWorkAtTheirPosition)
{
    constexpr uint32_t kSize = 1100;
    const Bytes original = Pattern(kSize);
    const uint8_t block[3] = {0xF1, 0xF2, 0xF3};
    for (uint32_t advance : {0u, 1u}) {
        SCOPED_TRACE(advance);
        const std::string path = Make("at.bin", original);
        Win32Stream stream;
        ASSERT_EQ(stream.Open(path.c_str(), "rb+", 0), 1u);
        ASSERT_EQ(stream.Seek(7), 1u);

        uint8_t removed[50];
        EXPECT_EQ(stream.CutAt(100, 50, removed, advance), 1u);
        // After a cut, advancing means resting at the cut point, since the removed bytes no longer
        // lie there; otherwise the earlier position 7 comes back.
        EXPECT_EQ(stream.Tell(), advance ? 100u : 7u);
        EXPECT_EQ(Bytes(removed, removed + 50), Slice(original, 100, 50));
        // The length stays 1100: 100 bytes before the cut, 950 moved down, and the last 50 left as
        // they were.
        const Bytes afterCut = Concat(
            {Slice(original, 0, 100), Slice(original, 150, kSize - 150), Slice(original, kSize - 50, 50)});
        EXPECT_EQ(GetFile(path), afterCut);

        ASSERT_EQ(stream.Seek(7), 1u);
        EXPECT_EQ(stream.InsertAt(600, 3, block, advance), 1u);
        // Unlike Insert, which advances behind its block, InsertAt with advance stops at the start
        // of the block: 600, not 603.
        EXPECT_EQ(stream.Tell(), advance ? 600u : 7u);
        EXPECT_EQ(GetFile(path),
                  Concat({Slice(afterCut, 0, 600), Bytes(block, block + 3), Slice(afterCut, 600, kSize - 600)}));

        // A position that Seek cannot reach moves nothing.
        EXPECT_EQ(stream.CutAt(0x80000000u, 1, nullptr, advance), 0u);
        EXPECT_EQ(stream.InsertAt(0x80000000u, 3, block, advance), 0u);
        // The three extra bytes come from the successful InsertAt alone; CutAt keeps the length
        // and the refused calls add nothing.
        EXPECT_EQ(stream.Size(), kSize + 3);
    }
}

TEST_F(Win32StreamTest, OpensWindowsNamesWithoutRegardToCase)
{
    PutFile(dir.Path("Data/Sub/Tex.PNG"), std::string("png"));
    // The names below are relative, so they resolve only while the test folder is the current one.
    ScopedCwd cwd(dir.Root());

    Win32Stream reader;
    const char* name = ".\\data\\SUB\\tex.png";
    ASSERT_EQ(reader.Open(name, "rb", 0), 1u);
    EXPECT_STREQ(reader.FileName(), name); // the name as given, not the path found
    // The zeroed fourth byte ends the text, because ReadBytes adds no terminator.
    char text[4] = {};
    EXPECT_EQ(reader.ReadBytes(text, 3, 1), 3u);
    EXPECT_STREQ(text, "png");

    // Creating: folders are found, a new file keeps its own name...
    Win32Stream created;
    ASSERT_EQ(created.Open("DATA\\sub\\New.bin", "wb", 0), 1u);
    EXPECT_EQ(created.WriteString("n", 1), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("Data/Sub/New.bin")));

    // ...and an existing file in another case is the one replaced.
    Win32Stream replaced;
    // The reader above still has this file open, so opening it again for writing must work beside
    // that handle.
    ASSERT_EQ(replaced.Open(".\\data\\sub\\TEX.png", "wb", 0), 1u);
    EXPECT_EQ(replaced.WriteU8('x', 1), 1u);
    EXPECT_EQ(GetFile(dir.Path("Data/Sub/Tex.PNG")), Bytes{'x'});
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("Data/Sub"))) {
        (void)entry;
        ++entries;
    }
    // Just Tex.PNG and New.bin. A third entry would mean that TEX.png had been created beside the
    // existing file.
    EXPECT_EQ(entries, 2u);
}
