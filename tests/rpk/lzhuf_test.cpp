// LZHuffData through the library's export: the reference files, round trips,
// the edge cases of the header and of the output block, and stream mode.
#include "rpk/rpk.h"
#include "stream/stream.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// An output block is filled with this value before a call, so a byte that still holds it
// afterwards shows that the codec left it alone.
constexpr uint8_t kGuardByte = 0xA5;
constexpr size_t kGuardSize = 32;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened fails the
// expectation but does not stop the caller, which goes on with an empty vector.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DataPath(const std::string& name)
{
    return std::string(TOLVEX_TEST_DATA) + "/lzhuf/" + name;
}

uint32_t Size32(const Bytes& bytes)
{
    return static_cast<uint32_t>(bytes.size());
}

struct Result {
    // Starts at -1, which is neither the 0 of success nor the 1 of an error, so a result that was
    // not set cannot pass for either.
    int result = -1;
    uint32_t length = 0;
    Bytes bytes; // the output block, `end` bytes
    uint32_t inPosition = 0;
    uint32_t outPosition = 0;
};

// Runs LZHuffData in memory mode with an output block of `room` bytes,
// followed by guard bytes that must survive.
Result RunCodec(Bytes input, uint32_t room, int mode)
{
    // The codec is told of `room` bytes, but the block really has 32 more. A write slightly too
    // far therefore lands in memory the test owns and can inspect, instead of corrupting the heap.
    Bytes block(room + kGuardSize, kGuardByte);
    // The five values are the memory block, the position to start at, the end position, a flag
    // that is 1 when a stream is used, and the stream itself.
    LzBuffer in{input.data(), 0, Size32(input), 0, nullptr};
    LzBuffer out{block.data(), 0, room, 0, nullptr};
    Result r;
    // Mode 0 decodes and mode 1 encodes; the two buffers keep their roles in both.
    r.result = LZHuffData(&in, &out, &r.length, mode);
    for (size_t i = room; i < block.size(); ++i) {
        EXPECT_EQ(block[i], kGuardByte) << "byte " << i << " written past end " << room;
    }
    // The guard must be checked before this cut removes it. Bytes inside `room` that the codec did
    // not write stay in the result as guard bytes, and several tests look for them there.
    block.resize(room);
    r.bytes = std::move(block);
    r.inPosition = in.position;
    r.outPosition = out.position;
    return r;
}

Result Decode(const Bytes& packed, uint32_t room)
{
    return RunCodec(packed, room, 0);
}

// Reads the unpacked length from the first four bytes, in the machine's own byte order: on a
// little-endian machine 60, 0, 0, 0 gives 60. The caller must make sure that four bytes are there.
uint32_t HeaderOf(const Bytes& packed)
{
    uint32_t length = 0;
    std::memcpy(&length, packed.data(), 4);
    return length;
}

// Encodes with room to spare; the result's bytes are the packed data.
Result Encode(const Bytes& raw)
{
    // Data that does not compress grows, as a single byte can take a nine-bit code. A quarter more
    // plus 64 bytes covers that and the header: one input byte gets 65 bytes of room, an empty
    // input 64.
    Result r = RunCodec(raw, Size32(raw) + Size32(raw) / 4 + 64, 1);
    EXPECT_EQ(r.result, 0);
    // The reported length counts what was produced, whether or not it fitted, so it equals the
    // position reached when nothing was cut off.
    EXPECT_EQ(r.outPosition, r.length);
    EXPECT_EQ(r.inPosition, raw.size());
    // The minimum matters when the length is larger than the block: a plain resize would then
    // append zeros and pass them off as packed data.
    r.bytes.resize(std::min<size_t>(r.length, r.bytes.size()));
    return r;
}

void ExpectRoundTrip(const Bytes& raw)
{
    Result packed = Encode(raw);
    // HeaderOf reads four bytes without checking. A failed assertion leaves this helper but not
    // the test that called it, so the remaining cases still run.
    ASSERT_GE(packed.bytes.size(), 4u);
    EXPECT_EQ(HeaderOf(packed.bytes), raw.size());
    // The room is exactly the raw size, so a decoder that writes one byte too many hits the guard.
    Result back = Decode(packed.bytes, Size32(raw));
    // Nothing packed is the header alone, too short to be read.
    EXPECT_EQ(back.result, raw.empty() ? 1 : 0);
    EXPECT_EQ(back.length, raw.size());
    EXPECT_EQ(back.outPosition, raw.size());
    EXPECT_TRUE(back.bytes == raw);
}

// ---- the reference files -----------------------------------------------

struct ManifestEntry {
    std::string name;
    size_t rawSize = 0;
    // Stays 0 until the lzh line that belongs to this entry has been read.
    size_t packedSize = 0;
};

// "NAME  raw  SIZE bytes ..." followed by "      lzh  SIZE bytes ...".
std::vector<ManifestEntry> ReadManifest()
{
    // A manifest that cannot be opened gives an empty list and no failure here; the test that uses
    // the list looks for the names it must contain.
    std::ifstream in(DataPath("MANIFEST.txt"));
    std::vector<ManifestEntry> entries;
    std::string line;
    // The name must start in the first column, while the packed pattern demands leading white
    // space, so no line can match both. A line "abc  raw  12 bytes" gives the name abc and the
    // size 12.
    const std::regex rawLine(R"(^(\w+)\s+raw\s+(\d+) bytes)");
    const std::regex packedLine(R"(^\s+lzh\s+(\d+) bytes)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, rawLine)) {
            entries.push_back({m[1].str(), std::stoul(m[2].str()), 0});
        } else if (std::regex_search(line, m, packedLine) && !entries.empty()) {
            // A packed size belongs to the raw line most recently read. The check for an empty
            // list keeps back() from being called before there is an entry.
            entries.back().packedSize = std::stoul(m[1].str());
        }
    }
    return entries;
}

TEST(LzhufReferenceFiles, DecodeToTheirRawFileAndEncodeToTheirPackedFile)
{
    std::vector<ManifestEntry> entries = ReadManifest();
    std::vector<std::string> names;
    for (const ManifestEntry& e : entries) {
        names.push_back(e.name);
    }
    // Without this check a missing or shortened manifest would let the loop below run over few
    // files or none, and the test would pass without testing anything.
    for (const char* expected : {"abc10k", "empty", "gpl3", "perl384k", "spaces60"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }

    for (const ManifestEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        Bytes raw = ReadFile(DataPath(entry.name + ".raw"));
        Bytes packed = ReadFile(DataPath(entry.name + ".lzh"));
        // Both sizes are compared with the manifest first, so a damaged or replaced data file is
        // reported as such and not as a codec error.
        ASSERT_EQ(raw.size(), entry.rawSize);
        ASSERT_EQ(packed.size(), entry.packedSize);

        Result decoded = Decode(packed, Size32(raw));
        EXPECT_TRUE(decoded.bytes == raw);
        EXPECT_EQ(decoded.outPosition, raw.size());
        if (raw.empty()) {
            // The header alone is too short to be read.
            EXPECT_EQ(decoded.result, 1);
            EXPECT_EQ(decoded.length, 0u);
            EXPECT_EQ(decoded.inPosition, 0u);
        } else {
            EXPECT_EQ(decoded.result, 0);
            EXPECT_EQ(decoded.length, raw.size());
            EXPECT_EQ(decoded.inPosition, packed.size());
        }

        // The encoder has to reproduce the reference byte for byte. A change in how matches are
        // chosen or codes are assigned fails here even if its output still decodes correctly.
        Result encoded = Encode(raw);
        EXPECT_EQ(encoded.length, packed.size());
        EXPECT_TRUE(encoded.bytes == packed);
    }
}

// ---- round trips -------------------------------------------------------

Bytes Runs(size_t size, uint32_t seed)
{
    // The standard fixes the number sequence of mt19937 for a given seed, so a failing case can be
    // repeated exactly.
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        size_t run = 1 + random() % 1000;
        // The last run is shortened to reach the exact size. The literal supplies the values 0,
        // 0xFF, space, a and b; its space also ends the hex escape, which would otherwise take in
        // the two letters.
        bytes.insert(bytes.end(), std::min(run, size - bytes.size()), static_cast<uint8_t>("\0\xFF ab"[random() % 5]));
    }
    return bytes;
}

Bytes Text(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"the ",   "mesh ",   "of ",     "a ",     "scene ", "texture ",
                                         "light ", "camera ", "moves\n", "and ",   "fades ", "into ",
                                         "view, ", "while ",  "music ",  "plays. "};
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const char* word = kWords[random() % std::size(kWords)];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
    }
    // The last word may run past the requested size, so the surplus is cut off.
    bytes.resize(size);
    return bytes;
}

Bytes AllByteValues()
{
    Bytes bytes;
    for (int round = 0; round < 64; ++round) {
        for (int v = 0; v < 256; ++v) {
            // Even rounds count up and odd rounds count down, 16384 bytes in all. The pattern
            // repeats after 512 bytes, and each change of direction puts two equal bytes side by
            // side, 255 255 or 0 0.
            bytes.push_back(static_cast<uint8_t>(round % 2 == 0 ? v : 255 - v));
        }
    }
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct RoundTripCase {
    const char* name;
    Bytes data;
};

TEST(LzhufRoundTrip, GeneratedDataComesBackUnchanged)
{
    std::vector<RoundTripCase> cases = {
        {"noise 64 KiB", RandomBytes(64 << 10, 1)},
        {"long runs", Runs(300 << 10, 2)},
        {"text", Text(200 << 10, 3)},
        {"all byte values", AllByteValues()},
        // Far more than 0x8000 symbols: the tree is rebuilt many times.
        {"mixed 1 MiB", Concat({Text(300 << 10, 4), RandomBytes(512 << 10, 5), Runs(236 << 10, 6)})},
    };
    // Repeats at the far end of the window: matches read the oldest bytes
    // it holds, right after the bytes just written.
    for (size_t period : {4089u, 4092u, 4095u}) {
        // Random bytes hardly repeat within a block, so the second and third copies find their
        // long matches one whole period back. At 4095 that is almost the full 4096-byte window.
        Bytes block = RandomBytes(period, static_cast<uint32_t>(period));
        cases.push_back({"repeats far back", Concat({block, block, block})});
    }
    // The sizes lie around the longest match, 60 bytes, and around the window size, 4096, where an
    // error of one in a limit would show.
    for (size_t size : {0u, 1u, 2u, 59u, 60u, 61u, 4095u, 4096u, 4097u}) {
        // Subtracting the half from the size keeps the total right for odd sizes: 61 becomes 30
        // bytes of text and 31 of noise.
        Bytes mixed = Concat({Text(size / 2, 7), RandomBytes(size - size / 2, 8)});
        cases.push_back({"mixed, sized", mixed});
    }
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.data.size()) + " bytes");
        ExpectRoundTrip(c.data);
    }
}

TEST(LzhufRoundTrip, EveryOneByteInputComesBack)
{
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        Bytes one{static_cast<uint8_t>(v)};
        // Four header bytes plus nine bits, rounded up to two bytes, make 6. Eight bits fill one
        // byte and make 5, the smallest input that the decoder accepts.
        Result packed = Encode(one);
        // The first 116 byte values start with nine-bit codes, the others
        // with eight: those pack into five bytes, which must still decode.
        EXPECT_EQ(packed.length, v < 0x74 ? 6u : 5u);
        ExpectRoundTrip(one);
    }
}

TEST(LzhufRoundTrip, SixtySpacesAreOneMatchAgainstTheInitialWindow)
{
    // One match: an eight-bit length code and nine position bits, three
    // bytes after the header; sixty literals would need sixty bytes or more.
    Result packed = Encode(Bytes(60, ' '));
    // Eight and nine bits are 17, which round up to three bytes; with the four of the header that
    // makes 7.
    EXPECT_EQ(packed.length, 7u);
    EXPECT_TRUE(packed.bytes == ReadFile(DataPath("spaces60.lzh")));
}

// ---- header and output edge cases ----------------------------------------

TEST(LzhufDecode, HeaderZeroDecodesNothingWithoutError)
{
    for (Bytes packed : {Bytes{0, 0, 0, 0, 0xAB}, Bytes{0, 0, 0, 0, 1, 2, 3, 4}}) {
        // Both inputs have at least five bytes, so the header is read and the position moves to 4.
        // The bytes behind it are not touched, because a length of zero asks for no code.
        Result r = Decode(packed, 16);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.length, 0u);
        EXPECT_EQ(r.outPosition, 0u);
        EXPECT_EQ(r.inPosition, 4u);
        EXPECT_TRUE(r.bytes == Bytes(16, kGuardByte));
    }
}

TEST(LzhufDecode, FewerThanFiveBytesSetTheErrorAndDecodeNothing)
{
    // A prefix of a real file has a nonzero length in its header. At size 4 that header is
    // complete, yet the length is still reported as 0 and the position stays at 0.
    Bytes packed = ReadFile(DataPath("gpl3.lzh"));
    for (size_t size = 0; size < 5; ++size) {
        SCOPED_TRACE(size);
        Result r = Decode(Bytes(packed.begin(), packed.begin() + static_cast<long>(size)), 64);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.length, 0u);
        EXPECT_EQ(r.inPosition, 0u);
        EXPECT_EQ(r.outPosition, 0u);
        EXPECT_TRUE(r.bytes == Bytes(64, kGuardByte));
    }
}

TEST(LzhufDecode, OutputSmallerThanTheLengthIsFilledAndReported)
{
    Bytes raw = ReadFile(DataPath("gpl3.raw"));
    Bytes packed = ReadFile(DataPath("gpl3.lzh"));
    // The rooms run from no output at all to one byte too few, so the error must depend on the
    // missing space and not on how much is missing.
    for (uint32_t room : {0u, 1u, 1000u, Size32(raw) - 1}) {
        SCOPED_TRACE(room);
        Result r = Decode(packed, room);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.length, raw.size());
        EXPECT_EQ(r.outPosition, room);
        EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), raw.begin()));
        // The whole input is still read: decoding goes on to L.
        EXPECT_EQ(r.inPosition, packed.size());
    }
}

TEST(LzhufDecode, BuffersAreUsedFromTheirPositions)
{
    Bytes raw = ReadFile(DataPath("abc10k.raw"));
    Bytes packed = ReadFile(DataPath("abc10k.lzh"));
    Bytes input = Concat({Bytes(3, 0xEE), packed});
    Bytes output(raw.size() + 20, kGuardByte);
    LzBuffer in{input.data(), 3, Size32(input), 0, nullptr};
    // The end is an absolute position in the block, not a count: starting at 10 and ending at raw
    // size + 10 leaves exactly the raw size. Ten guard bytes remain on each side.
    LzBuffer out{output.data(), 10, Size32(raw) + 10, 0, nullptr};
    uint32_t length = 0;
    EXPECT_EQ(LZHuffData(&in, &out, &length, 0), 0);
    EXPECT_EQ(length, raw.size());
    EXPECT_EQ(in.position, input.size());
    EXPECT_EQ(out.position, raw.size() + 10);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), output.begin() + 10));
    EXPECT_TRUE(std::all_of(output.begin(), output.begin() + 10, [](uint8_t b) { return b == kGuardByte; }));
    EXPECT_TRUE(std::all_of(output.end() - 10, output.end(), [](uint8_t b) { return b == kGuardByte; }));
}

TEST(LzhufDecode, TruncatedInputGivesTheStartAndReadsZerosAfterIt)
{
    Bytes raw = ReadFile(DataPath("perl384k.raw"));
    Bytes packed = ReadFile(DataPath("perl384k.lzh"));
    packed.resize(packed.size() / 2);
    // The result code is left unchecked here. What counts is that the length comes from the header
    // and that the input position stops at the shortened end, although decoding goes on.
    Result r = Decode(packed, Size32(raw));
    EXPECT_EQ(r.length, raw.size());
    EXPECT_EQ(r.inPosition, packed.size());
    // Half the code holds well over a third of the text.
    EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + static_cast<long>(raw.size() / 3), r.bytes.begin()));
}

TEST(LzhufDecode, TheUnwrittenWindowReadsAsZerosWhateverCameBefore)
{
    // A 60-byte match at the largest distance, before anything is written:
    // it copies the window bytes after the 4036 spaces, which no valid
    // stream reaches. Code: length 60 (0xC5 while the tree is new), then
    // position 4095 (0xFF and six one bits).
    Bytes packed{60, 0, 0, 0, 0xC5, 0xFF, 0xFC};
    Result fresh = Decode(packed, 60);
    // These two calls leave text and noise in any window the codec keeps between calls. If it were
    // not reset, the second decoding of the same packet would return some of those bytes instead
    // of zeros.
    Decode(ReadFile(DataPath("gpl3.lzh")), 35149);
    Encode(RandomBytes(20 << 10, 10));
    Result later = Decode(packed, 60);
    for (const Result& r : {fresh, later}) {
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.bytes == Bytes(60, 0));
    }
}

TEST(LzhufEncode, EmptyInputWritesOnlyTheHeader)
{
    Result r = RunCodec(Bytes{}, 16, 1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.length, 4u);
    EXPECT_EQ(r.outPosition, 4u);
    EXPECT_TRUE(Bytes(r.bytes.begin(), r.bytes.begin() + 4) == Bytes(4, 0));
    // An untouched fifth byte shows that no code follows the header.
    EXPECT_EQ(r.bytes[4], kGuardByte);
}

TEST(LzhufEncode, OutputTooSmallIsReportedAndNothingIsWrittenPastItsEnd)
{
    Bytes raw = ReadFile(DataPath("gpl3.raw"));
    Bytes packed = ReadFile(DataPath("gpl3.lzh"));
    struct Case {
        uint32_t room;
        // Tells whether the block should match the packed file from its first byte or from byte 4,
        // where the code begins.
        bool headerWritten;
    };
    // The header needs more than five bytes of room.
    for (Case c : {Case{0, false}, Case{5, false}, Case{6, true}, Case{1000, true}}) {
        SCOPED_TRACE(c.room);
        Result r = RunCodec(raw, c.room, 1);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.length, packed.size()); // everything produced counts
        // The position stops at the end of the block while the length goes on counting, so the two
        // differ whenever output was lost.
        EXPECT_EQ(r.outPosition, c.room);
        EXPECT_EQ(r.inPosition, raw.size());
        if (c.headerWritten) {
            EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), packed.begin()));
        } else if (c.room > 0) {
            // The code, without its header.
            EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), packed.begin() + 4));
        }
    }
}

TEST(LzhufApi, NullBuffersCountAsEmpty)
{
    // A start value other than 0 shows that the call really stores the length, even when it fails.
    uint32_t length = 99;
    EXPECT_EQ(LZHuffData(nullptr, nullptr, &length, 0), 1);
    EXPECT_EQ(length, 0u);
    // The caller may also pass no place for the length. Encoding nothing still fails here, since
    // there is no room for the header.
    EXPECT_EQ(LZHuffData(nullptr, nullptr, nullptr, 1), 1);

    // Decoding into a missing block: L is still reported.
    Bytes packed = ReadFile(DataPath("spaces60.lzh"));
    LzBuffer in{packed.data(), 0, Size32(packed), 0, nullptr};
    LzBuffer out{nullptr, 0, 100, 0, nullptr};
    EXPECT_EQ(LZHuffData(&in, &out, &length, 0), 1);
    EXPECT_EQ(length, 60u);
    EXPECT_EQ(out.position, 0u);

    // Encoding nothing into a block.
    Bytes block(8, kGuardByte);
    LzBuffer to{block.data(), 0, 8, 0, nullptr};
    // Eight bytes are more than the five that are too few for the header, so a missing input
    // encodes successfully to four zero bytes.
    EXPECT_EQ(LZHuffData(nullptr, &to, &length, 1), 0);
    EXPECT_EQ(length, 4u);
    EXPECT_TRUE(Bytes(block.begin(), block.begin() + 4) == Bytes(4, 0));
}

TEST(LzhufApi, EveryCallPrintsOneTimingLine)
{
    Bytes packed = ReadFile(DataPath("spaces60.lzh"));
    // Text still waiting in the stdout buffer would otherwise be written after the capture starts
    // and be taken for the codec's.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Decode(packed, 60);
    RunCodec(Bytes(60, ' '), 64, 1);
    // Two bytes are too few to decode, so this call fails, and it must print its line all the
    // same.
    Decode(Bytes{1, 2}, 8);
    std::fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    // regex_match has to cover the whole captured text, so an additional line or one out of order
    // fails too.
    EXPECT_TRUE(std::regex_match(printed, std::regex("Decoding took \\d+ miliseconds\n"
                                                     "Encoding took \\d+ miliseconds\n"
                                                     "Decoding took \\d+ miliseconds\n")))
        << printed;
}

// ---- stream mode ---------------------------------------------------------

// A stream over a byte vector, with an optional limit on what it may hold
// (a full disk).
class MemoryStream : public Stream {
public:
    // The limit is an offset from the start of the vector, so bytes passed in at construction
    // count towards it. The default is in effect no limit.
    explicit MemoryStream(Bytes bytes = {}, size_t limit = SIZE_MAX)
        : bytes_(std::move(bytes))
        , limit_(limit)
    {
    }

    const Bytes& bytes() const { return bytes_; }

    uint32_t Size() override { return Size32(bytes_); }
    uint32_t Tell() override { return pos_; }
    // Set by ReadBytes and WriteBytes and by the calls built on them; Seek and Skip leave it as it
    // was.
    uint32_t LastCount() override { return last_; }
    uint32_t Seek(int32_t pos) override
    {
        // The position just behind the last byte is allowed, since appending starts there. A
        // refused move returns 0 and leaves the position where it was.
        if (pos < 0 || static_cast<size_t>(pos) > bytes_.size()) {
            return 0;
        }
        pos_ = static_cast<uint32_t>(pos);
        return 1;
    }
    uint32_t Skip(int32_t delta) override { return Seek(static_cast<int32_t>(pos_) + delta); }

    uint32_t ReadBytes(void* buffer, uint32_t count, uint32_t advance) override
    {
        // A read near the end gives what is left and returns that smaller count. The comparison
        // comes before the subtraction so that the unsigned difference cannot wrap.
        uint32_t n = std::min<uint32_t>(count, pos_ < bytes_.size() ? Size32(bytes_) - pos_ : 0);
        std::memcpy(buffer, bytes_.data() + pos_, n);
        // With `advance` 0 the bytes are only looked at, and the next read returns them again.
        if (advance) {
            pos_ += n;
        }
        return last_ = n;
    }
    uint8_t ReadU8(uint32_t advance) override
    {
        // At the end of the stream the value stays 0; LastCount then tells a missing byte from a
        // real zero.
        uint8_t v = 0;
        ReadBytes(&v, 1, advance);
        return v;
    }
    uint32_t ReadU32(uint32_t advance) override
    {
        // The lowest byte comes first, and bytes beyond the end count as zero.
        uint8_t b[4] = {};
        ReadBytes(b, 4, advance);
        return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
    }
    uint32_t WriteBytes(const void* buffer, uint32_t count, uint32_t advance) override
    {
        // A write that crosses the limit is shortened, not refused: with a limit of 20000 and the
        // position at 19000, 4096 bytes become 1000.
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, limit_ > pos_ ? limit_ - pos_ : 0));
        // The vector grows when needed but never shrinks, so writing in the middle replaces bytes
        // and keeps those behind them.
        if (bytes_.size() < pos_ + n) {
            bytes_.resize(pos_ + n);
        }
        std::memcpy(bytes_.data() + pos_, buffer, n);
        if (advance) {
            pos_ += n;
        }
        return last_ = n;
    }
    uint32_t WriteU8(uint8_t value, uint32_t advance) override { return WriteBytes(&value, 1, advance); }
    uint32_t WriteU32(uint32_t value, uint32_t advance) override
    {
        uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return WriteBytes(b, 4, advance);
    }

private:
    Bytes bytes_;
    size_t limit_;
    // Reading and writing share this one position, and it does not pass the end of the vector.
    uint32_t pos_ = 0;
    uint32_t last_ = 0;
};

struct StreamDecodeCase {
    const char* file;
    uint32_t trailing; // bytes after the packed data, inside `end`
};

TEST(LzhufStream, InputFromAStreamDecodesAsFromMemoryAndLeavesTheSamePosition)
{
    // A start other than 0 reveals any mix-up between a position in the stream and a count of
    // bytes read.
    constexpr uint32_t kOffset = 7;
    // perl384k crosses the codec's read-ahead blocks.
    for (StreamDecodeCase c : {StreamDecodeCase{"spaces60", 0}, StreamDecodeCase{"spaces60", 50},
                               StreamDecodeCase{"gpl3", 0}, StreamDecodeCase{"perl384k", 3}}) {
        SCOPED_TRACE(std::string(c.file) + " + " + std::to_string(c.trailing));
        Bytes packed = Concat({ReadFile(DataPath(std::string(c.file) + ".lzh")), RandomBytes(c.trailing, 12)});
        uint32_t length = HeaderOf(packed);
        // The memory run is the reference, trailing bytes included, so the stream run must also
        // agree on how far past the code it read.
        Result memory = Decode(packed, length);

        // The stream holds more than `end` allows; the codec must not care.
        MemoryStream stream(Concat({Bytes(kOffset, 0xEE), packed, Bytes(100, 0xDD)}));
        ASSERT_EQ(stream.Seek(kOffset), 1u);
        Bytes out(length);
        LzBuffer in{nullptr, kOffset, kOffset + Size32(packed), 1, &stream};
        LzBuffer to{out.data(), 0, length, 0, nullptr};
        uint32_t reported = 0;
        EXPECT_EQ(LZHuffData(&in, &to, &reported, 0), memory.result);
        EXPECT_EQ(reported, memory.length);
        EXPECT_TRUE(out == memory.bytes);
        EXPECT_EQ(in.position - kOffset, memory.inPosition);
        // Whatever the codec read ahead must be given back: the stream has to stand at the
        // reported position, not at the end of the last block fetched.
        EXPECT_EQ(stream.Tell(), in.position);
    }
}

TEST(LzhufStream, TheReaderTakesOneByteBeyondTheCodeWhenThereIsOne)
{
    // spaces60: three bytes of code. A reader that fetches whenever eight or
    // fewer bits are pending has fetched a fourth when the last bit is taken.
    Bytes packed = Concat({ReadFile(DataPath("spaces60.lzh")), Bytes{0x11, 0x22}});
    MemoryStream stream(packed);
    Bytes out(60);
    LzBuffer in{nullptr, 0, Size32(packed), 1, &stream};
    LzBuffer to{out.data(), 0, 60, 0, nullptr};
    uint32_t length = 0;
    EXPECT_EQ(LZHuffData(&in, &to, &length, 0), 0);
    // The packed file has seven bytes and the reader took 0x11 as the eighth; 0x22 is still
    // unread.
    EXPECT_EQ(in.position, 8u);
    EXPECT_EQ(stream.Tell(), 8u);
    EXPECT_TRUE(out == Bytes(60, ' '));
}

TEST(LzhufStream, AStreamShorterThanEndIsReadToItsEnd)
{
    Bytes raw = ReadFile(DataPath("gpl3.raw"));
    Bytes packed = ReadFile(DataPath("gpl3.lzh"));
    MemoryStream stream(packed);
    Bytes out(raw.size());
    // The end lies far beyond the data, so it is the stream running out that stops the reading,
    // and this must not count as an error.
    LzBuffer in{nullptr, 0, 0xFFFFFFF0u, 1, &stream};
    LzBuffer to{out.data(), 0, Size32(raw), 0, nullptr};
    uint32_t length = 0;
    EXPECT_EQ(LZHuffData(&in, &to, &length, 0), 0);
    EXPECT_TRUE(out == raw);
    EXPECT_EQ(in.position, packed.size());
    EXPECT_EQ(stream.Tell(), packed.size());
}

TEST(LzhufStream, OutputToAStreamHoldsTheSameBytesAsMemory)
{
    Bytes raw = ReadFile(DataPath("perl384k.raw"));
    Bytes packed = ReadFile(DataPath("perl384k.lzh"));
    // The first end holds the whole text. The second cuts it at 70000 bytes, which must give the
    // error and the start of the text.
    for (uint32_t end : {Size32(raw), 70000u}) {
        SCOPED_TRACE(end);
        MemoryStream stream(Bytes(5, 0xEE));
        ASSERT_EQ(stream.Seek(5), 1u);
        LzBuffer in{packed.data(), 0, Size32(packed), 0, nullptr};
        LzBuffer out{nullptr, 5, 5 + end, 1, &stream};
        uint32_t length = 0;
        EXPECT_EQ(LZHuffData(&in, &out, &length, 0), end < raw.size() ? 1 : 0);
        EXPECT_EQ(length, raw.size());
        EXPECT_EQ(out.position, 5 + end);
        EXPECT_EQ(stream.Tell(), 5 + end);
        // Comparing whole vectors also shows that the stream received nothing beyond the end. The
        // five bytes in front are skipped.
        EXPECT_TRUE(Bytes(stream.bytes().begin() + 5, stream.bytes().end()) == Bytes(raw.begin(), raw.begin() + end));
    }
}

TEST(LzhufStream, AFullStreamIsAnError)
{
    Bytes raw = ReadFile(DataPath("gpl3.raw"));
    Bytes packed = ReadFile(DataPath("gpl3.lzh"));
    MemoryStream stream({}, 20000);
    LzBuffer in{packed.data(), 0, Size32(packed), 0, nullptr};
    // The end leaves room for the whole text, so the stream's own limit is what stops the output.
    LzBuffer out{nullptr, 0, Size32(raw), 1, &stream};
    uint32_t length = 0;
    EXPECT_EQ(LZHuffData(&in, &out, &length, 0), 1);
    // The position counts the bytes the stream accepted, not those handed to it.
    EXPECT_EQ(out.position, 20000u);
    EXPECT_TRUE(stream.bytes() == Bytes(raw.begin(), raw.begin() + 20000));
}

TEST(LzhufStream, EncodingFromAndToStreamsGivesTheMemoryBytes)
{
    Bytes raw = ReadFile(DataPath("perl384k.raw"));
    Bytes packed = ReadFile(DataPath("perl384k.lzh"));

    // The bytes on both sides differ from the text's surroundings in a plain file, so a wrong
    // start or an overlong read would change the packed result.
    MemoryStream source(Concat({Bytes(9, 0xEE), raw, Bytes(10, 0xDD)}));
    ASSERT_EQ(source.Seek(9), 1u);
    MemoryStream sink;
    // Encoding reads `end` bytes from the stream's position, whatever
    // `position` said.
    LzBuffer in{nullptr, 1234, Size32(raw), 1, &source};
    LzBuffer out{nullptr, 0, 0xFFFFFFF0u, 1, &sink};
    uint32_t length = 0;
    EXPECT_EQ(LZHuffData(&in, &out, &length, 1), 0);
    EXPECT_EQ(length, packed.size());
    // The position ends at the number of bytes read, without the 1234 it started from, while the
    // stream itself stands nine bytes further on.
    EXPECT_EQ(in.position, raw.size());
    EXPECT_EQ(source.Tell(), 9 + raw.size());
    EXPECT_EQ(out.position, packed.size());
    EXPECT_TRUE(sink.bytes() == packed);
}

} // namespace
