// The codec's internal entry points, and LZHuffData checked against the plain
// decoder of the benchmark: an implementation of its own of the format and of
// the reader that fetches one byte whenever eight or fewer bits are pending.
#include "lzhuf_reference_decoder.h"
#include "rpk/lzhuf.h"
#include "rpk/rpk.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kGuardSize = 32;

Bytes ReadFile(const std::string& name)
{
    std::ifstream in(std::string(TOLVEX_TEST_DATA) + "/lzhuf/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Size32(const Bytes& bytes)
{
    return static_cast<uint32_t>(bytes.size());
}

Bytes WithHeader(uint32_t length, Bytes code)
{
    Bytes packed(4 + code.size());
    std::memcpy(packed.data(), &length, 4);
    std::copy(code.begin(), code.end(), packed.begin() + 4);
    return packed;
}

Bytes Pack(Bytes raw)
{
    Bytes packed(raw.size() + raw.size() / 4 + 64);
    LzBuffer in{raw.data(), 0, Size32(raw), 0, nullptr};
    LzBuffer out{packed.data(), 0, Size32(packed), 0, nullptr};
    uint32_t length = 0;
    EXPECT_EQ(LZHuffData(&in, &out, &length, 1), 0);
    packed.resize(length);
    return packed;
}

struct MemoryDecode {
    int result;
    uint32_t length;
    uint32_t inPosition;
    Bytes block; // `room` bytes and the guard after them
};

MemoryDecode DecodeInMemory(Bytes packed, uint32_t room)
{
    MemoryDecode d{};
    d.block.assign(room + kGuardSize, kGuardByte);
    LzBuffer in{packed.data(), 0, Size32(packed), 0, nullptr};
    LzBuffer out{d.block.data(), 0, room, 0, nullptr};
    d.result = LZHuffData(&in, &out, &d.length, 0);
    d.inPosition = in.position;
    return d;
}

// Inputs of every kind: valid, cut short, with bytes after them, garbage.
struct PackedCase {
    std::string name;
    Bytes packed;
};

std::vector<PackedCase> PackedCases()
{
    std::vector<PackedCase> cases;
    for (const char* name : {"abc10k", "empty", "gpl3", "perl384k", "spaces60"}) {
        cases.push_back({name, ReadFile(std::string(name) + ".lzh")});
    }
    Bytes gpl3 = ReadFile("gpl3.lzh");
    cases.push_back({"gpl3 cut short", Bytes(gpl3.begin(), gpl3.begin() + 3000)});
    Bytes trailing = gpl3;
    trailing.insert(trailing.end(), {1, 2, 3});
    cases.push_back({"gpl3 with trailing bytes", trailing});
    cases.push_back({"header 0", WithHeader(0, {0xFF, 0xFF})});
    cases.push_back({"four bytes", WithHeader(10, {})});
    cases.push_back({"one literal", Pack({'z'})});
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        uint32_t length = 1 + static_cast<uint32_t>(random() % 20000);
        size_t size = 1 + random() % 3000;
        cases.push_back({"garbage " + std::to_string(seed), WithHeader(length, RandomBytes(size, seed))});
    }
    // Runs of one bits walk to the longest match and the farthest positions
    // (the upper six bits coded 0xFF): copies from the oldest bytes of the
    // window, right ahead of the bytes being written.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        Bytes code(3000);
        for (uint8_t& b : code) {
            b = random() % 100 < 30 ? 0xFF : static_cast<uint8_t>(random());
        }
        cases.push_back({"far garbage " + std::to_string(seed), WithHeader(20000, code)});
    }
    return cases;
}

TEST(LzhufAgainstReference, SameBytesSameErrorAndSameInputPosition)
{
    for (const PackedCase& c : PackedCases()) {
        SCOPED_TRACE(c.name);
        uint32_t header = 0;
        if (c.packed.size() >= 4) {
            std::memcpy(&header, c.packed.data(), 4);
        }
        // The whole length, and a block too small for it.
        for (uint32_t room : {header, header / 3}) {
            SCOPED_TRACE(room);
            MemoryDecode ours = DecodeInMemory(c.packed, room);
            Bytes theirs(room);
            ReferenceDecodeResult ref = ReferenceLzhufDecode(c.packed.data(), c.packed.size(), theirs.data(), room);
            EXPECT_EQ(ours.length, ref.length);
            EXPECT_EQ(ours.inPosition, ref.bytesTaken);
            EXPECT_EQ(ours.result, !ref.headerRead || ref.produced > room ? 1 : 0);
            auto written = static_cast<long>(std::min<uint64_t>(ref.produced, room));
            EXPECT_TRUE(std::equal(theirs.begin(), theirs.begin() + written, ours.block.begin()));
            EXPECT_TRUE(
                std::all_of(ours.block.begin() + written, ours.block.end(), [](uint8_t b) { return b == kGuardByte; }));
        }
    }
}

TEST(LzhufDecodeResource, GivesWhatLZHuffDataGivesInMemory)
{
    for (const PackedCase& c : PackedCases()) {
        SCOPED_TRACE(c.name);
        uint32_t header = 0;
        if (c.packed.size() >= 4) {
            std::memcpy(&header, c.packed.data(), 4);
        }
        for (uint32_t size : {header, header + 10, header / 2, 0u}) {
            SCOPED_TRACE(size);
            MemoryDecode expected = DecodeInMemory(c.packed, size);
            Bytes block(size + kGuardSize, kGuardByte);
            int result = LzhufDecodeResource(c.packed.data(), Size32(c.packed), block.data(), size);
            EXPECT_EQ(result, expected.result);
            EXPECT_TRUE(block == expected.block);
        }
    }
}

TEST(LzhufDecodeResource, AHeaderBeyondTheBlockGivesTheFirstBytesOfTheCode)
{
    // A header no block can hold (decoding stops when the block is full,
    // which keeps this quick): the block gets the bytes the same code gives
    // under a header that fits.
    Bytes code = RandomBytes(40, 3);
    Bytes huge = WithHeader(0xFFFFFFFFu, code);
    Bytes block(100 + kGuardSize, kGuardByte);
    EXPECT_EQ(LzhufDecodeResource(huge.data(), Size32(huge), block.data(), 100), 1);
    MemoryDecode expected = DecodeInMemory(WithHeader(100, code), 100);
    EXPECT_TRUE(block == expected.block);
}

TEST(LzhufDecodeResource, NothingToReadWritesNothing)
{
    Bytes block(16, kGuardByte);
    EXPECT_EQ(LzhufDecodeResource(nullptr, 0, block.data(), 16), 1);
    EXPECT_EQ(LzhufDecodeResource(nullptr, 100, block.data(), 16), 1);
    Bytes packed = ReadFile("spaces60.lzh");
    EXPECT_EQ(LzhufDecodeResource(packed.data(), Size32(packed), nullptr, 60), 1);
    EXPECT_TRUE(block == Bytes(16, kGuardByte));
}

// What decoding tells about a packed entry as a whole, on the published
// vectors: each decodes whole to its own size, and breaking it one way gives
// exactly that fault.
TEST(LzhufDecodeResource, TellsWhetherTheEntryDecodedWhole)
{
    using enum PackedFault;
    for (const char* name : {"abc10k", "gpl3", "perl384k", "spaces60", "empty"}) {
        SCOPED_TRACE(name);
        const Bytes packed = ReadFile(std::string(name) + ".lzh");
        const auto size = static_cast<uint32_t>(ReadFile(std::string(name) + ".raw").size());
        auto fault = [&](const Bytes& bytes, uint32_t entrySize) {
            Bytes block(entrySize + kGuardSize, kGuardByte);
            PackedFault found = None;
            LzhufDecodeResource(bytes.data(), Size32(bytes), block.data(), entrySize, &found);
            return found;
        };
        EXPECT_EQ(fault(packed, size), None);
        if (size == 0) {
            // Nothing to decode: a short or missing header does not matter.
            EXPECT_EQ(fault(Bytes(packed.begin(), packed.begin() + std::min<size_t>(packed.size(), 3)), 0), None);
            continue;
        }
        EXPECT_EQ(fault(packed, size + 1), OutputShort);
        EXPECT_EQ(fault(packed, size - 1), OutputLong);
        EXPECT_EQ(fault(Bytes(packed.begin(), packed.begin() + 4), size), HeaderUnreadable);
        EXPECT_EQ(fault(Bytes(packed.begin(), packed.begin() + 4 + (packed.size() - 4) / 2), size), InputEndedEarly);
    }
}

static_assert(LzhufMaxUnpackedSize(0) == 0 && LzhufMaxUnpackedSize(4) == 0);
static_assert(LzhufMaxUnpackedSize(5) >= 60);
static_assert(LzhufMaxUnpackedSize(0xFFFFFFFFu) == 0xFFFFFFFFu);

TEST(LzhufMaxUnpackedSize, HoldsForTheDensestStreamsAndIsNearlyReached)
{
    struct Case {
        const char* name;
        Bytes raw;
    };
    Bytes pattern;
    while (pattern.size() < (2u << 20)) {
        pattern.insert(pattern.end(), {'a', 'b', 'c', 'd', 'e', 'f', 'g'});
    }
    for (Case c : {Case{"zeros", Bytes(4u << 20, 0)}, Case{"spaces", Bytes(1u << 20, ' ')}, Case{"pattern", pattern},
                   Case{"one byte", Bytes{'q'}}, Case{"sixty spaces", Bytes(60, ' ')}}) {
        SCOPED_TRACE(c.name);
        Bytes packed = Pack(c.raw);
        uint32_t bound = LzhufMaxUnpackedSize(Size32(packed));
        EXPECT_LE(c.raw.size(), bound);
        if (c.raw.size() > (1u << 20)) {
            // Matches of 60 at distance 1 soon cost ten bits: the bound is
            // what a long run of one byte comes to.
            EXPECT_GT(static_cast<double>(c.raw.size()), 0.95 * bound);
        }
    }
}

// Literal and length codes deeper than 16 bits: after many matches whose
// lengths 3..11 come in Fibonacci proportions the tree is a chain, and a
// byte never seen since the start sits at its bottom.
Bytes DeepCodeData()
{
    std::mt19937 random(1);
    Bytes data(512);
    for (uint8_t& b : data) {
        b = static_cast<uint8_t>(random());
    }
    constexpr int kLengths = 9;
    double weight[kLengths];
    double a = 1;
    double b = 1;
    double total = 0;
    for (double& w : weight) {
        w = a;
        total += a;
        double next = a + b;
        a = b;
        b = next;
    }
    double pass[kLengths] = {};
    size_t previousEnd = 0;
    constexpr int kTokens = 96955;
    constexpr int kRareAt = 96950;
    for (int t = 0; t < kTokens; ++t) {
        int pick = 0;
        for (int i = 1; i < kLengths; ++i) {
            if (pass[i] < pass[pick]) {
                pick = i;
            }
        }
        pass[pick] += total / weight[pick];
        size_t length = 3 + static_cast<size_t>(pick);
        size_t span = std::min<size_t>(4000, data.size());
        size_t from;
        // A copy that does not continue the previous one, so the encoder
        // finds exactly this length.
        do {
            from = data.size() - span + random() % (span - length);
        } while (t > 0 && data[from] == data[previousEnd]);
        previousEnd = from + length;
        for (size_t i = 0; i < length; ++i) {
            data.push_back(data[from + i]);
        }
        if (t == kRareAt) {
            data.push_back(0);
        }
    }
    return data;
}

TEST(LzhufEncode, CodesDeeperThanSixteenBitsComeOutWhole)
{
    Bytes raw = DeepCodeData();
    Bytes packed = Pack(raw);
    Bytes theirs(raw.size());
    ReferenceDecodeResult ref = ReferenceLzhufDecode(packed.data(), packed.size(), theirs.data(), theirs.size());
    EXPECT_GT(ref.deepestCode, 16);
    EXPECT_TRUE(theirs == raw);
    MemoryDecode ours = DecodeInMemory(packed, Size32(raw));
    EXPECT_EQ(ours.result, 0);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), ours.block.begin()));
}

} // namespace
