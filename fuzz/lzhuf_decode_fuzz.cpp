// Fuzz target: LZHuffData decoding arbitrary bytes in memory mode.
//
// The input is the packed data itself. Its header decides the output block;
// it is first lowered to the most that a valid stream of the input's size
// can hold (LzhufMaxUnpackedSize) and to 64 KiB, enough for the tree to
// rebuild itself: the decoder produces every byte the header claims, reading
// zero bits once the input ends, so a large header would only spend the
// fuzzer's time. An input whose last byte is odd gets an output block of
// half the length, to exercise the full output. Checked on every input:
//   - the result is 0 or 1, and the reported length is the header (0 when
//     fewer than five bytes are given);
//   - nothing is written past `end` (guard bytes after the block) and the
//     positions stay within their blocks;
//   - a result of 0 means all L bytes arrived; a block smaller than L gives
//     1 and is filled;
//   - decoding the same input twice gives the same bytes;
//   - when the result is 0 (and the block is at most 16 KiB), the decoded
//     bytes encode and decode back to themselves (nothing decoded packs into a header alone, which reads as
//     too short).
#include "rpk/lzhuf.h"
#include "rpk/rpk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kMaxLength = 1u << 16;
// Encoding is far slower than decoding; round trips of larger blocks would
// take most of the fuzzer's time without reaching other paths.
constexpr uint32_t kMaxRoundTrip = 1u << 14;
constexpr uint32_t kGuardSize = 64;
constexpr uint8_t kGuardByte = 0xA5;

// The codec prints a timing line per call; the fuzzer's own output goes to
// standard error.
[[maybe_unused]] const bool kQuiet = std::freopen("/dev/null", "w", stdout) != nullptr;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "lzhuf_decode_fuzz: %s\n", what);
        std::abort();
    }
}

struct Decoded {
    int result;
    uint32_t length;
    LzBuffer in;
    LzBuffer out;
    std::vector<uint8_t> block; // `end` bytes, then the guard
};

Decoded Decode(std::vector<uint8_t>& packed, uint32_t end)
{
    Decoded d{};
    d.block.assign(static_cast<size_t>(end) + kGuardSize, kGuardByte);
    d.in = LzBuffer{packed.data(), 0, static_cast<uint32_t>(packed.size()), 0, nullptr};
    d.out = LzBuffer{d.block.data(), 0, end, 0, nullptr};
    d.result = LZHuffData(&d.in, &d.out, &d.length, 0);
    for (uint32_t i = 0; i < kGuardSize; ++i) {
        Check(d.block[end + i] == kGuardByte, "wrote past the end of the output");
    }
    d.block.resize(end);
    return d;
}

void CheckRoundTrip(std::vector<uint8_t> raw)
{
    const auto size = static_cast<uint32_t>(raw.size());
    // Room for incompressible data; the encoder reports what it needed when
    // that was not enough.
    uint32_t capacity = size + size / 8 + 64;
    std::vector<uint8_t> packed;
    uint32_t packedSize = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        packed.assign(capacity, 0);
        LzBuffer in{raw.data(), 0, size, 0, nullptr};
        LzBuffer out{packed.data(), 0, capacity, 0, nullptr};
        int failed = LZHuffData(&in, &out, &packedSize, 1);
        Check(in.position == size, "the encoder did not take all input");
        if (!failed) {
            Check(packedSize == out.position, "encoder length is not what it wrote");
            break;
        }
        Check(packedSize > capacity && attempt == 0, "encoding failed with room to spare");
        capacity = packedSize + 8;
    }
    packed.resize(packedSize);
    Decoded again = Decode(packed, size);
    // Nothing packs into the header alone, which is too short to be read.
    Check(again.result == (size == 0 ? 1 : 0) && again.length == size, "re-encoded data did not decode");
    Check(again.block == raw, "round trip changed the bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) {
        return 0;
    }
    std::vector<uint8_t> packed(data, data + size);
    uint32_t header = 0;
    if (size >= 4) {
        std::memcpy(&header, packed.data(), 4);
        uint32_t most = std::min(kMaxLength, LzhufMaxUnpackedSize(static_cast<uint32_t>(size)));
        if (header > most) {
            header = most;
            std::memcpy(packed.data(), &header, 4);
        }
    }
    const bool readable = size >= 5;
    const uint32_t length = readable ? header : 0;
    const bool halfRoom = size > 0 && (packed.back() & 1) != 0;
    const uint32_t end = halfRoom ? length / 2 : length;

    Decoded d = Decode(packed, end);
    Check(d.result == 0 || d.result == 1, "result is neither 0 nor 1");
    Check(d.length == length, "reported length is not the header");
    Check(d.out.position <= end, "output position past the end");
    Check(d.in.position <= packed.size(), "input position past the end");
    Check(readable || d.result == 1, "a missing header was not reported");
    if (end < length) {
        Check(d.result == 1 && d.out.position == end, "a short output was not filled and reported");
    }
    if (d.result == 0) {
        Check(d.out.position == length, "result 0 without all bytes");
    }

    Decoded twice = Decode(packed, end);
    Check(twice.result == d.result && twice.block == d.block && twice.in.position == d.in.position,
          "the same input decoded differently");

    if (d.result == 0 && d.block.size() <= kMaxRoundTrip) {
        CheckRoundTrip(d.block);
    }
    return 0;
}
