// The LZHUF decoder: bits in, the tree walked per symbol, matches copied out
// of the window; see lzhuf_tree.h.
#include "rpk/lzhuf_tree.h"

#include "rpk/tick.h"

#include <algorithm>

namespace lzhuf {

namespace {

// Input bits, most significant first: `bits` holds `count` pending bits at
// its top. A block of input lies between `next` and `limit`; in stream mode
// blocks are read ahead into inBlock, in memory mode the whole input is one
// block. Past the input, zero bits. The decoding loop keeps these fields in
// locals and writes them back only around the slow refill.
struct BitReader {
    uint64_t bits = 0;
    uint32_t count = 0;
    const uint8_t* next = nullptr;
    const uint8_t* limit = nullptr;
    const uint8_t* blockStart = nullptr;
    uint64_t earlierBlocks = 0; // bytes of the blocks before this one
    uint64_t zeroBytes = 0;     // bytes made up past the input
    Stream* stream = nullptr;   // null in memory mode
    uint32_t streamLeft = 0;    // bytes the stream may still give
    uint32_t streamRead = 0;    // bytes it gave

    // Byte by byte at the end of a block: another block, or zeros. Leaves
    // more than 56 bits pending.
    void RefillSlowly()
    {
        while (count <= 56) {
            if (next == limit && !NextBlock()) {
                zeroBytes += (64 - count) / 8;
                count += (64 - count) / 8 * 8;
                return;
            }
            bits |= static_cast<uint64_t>(*next++) << (56 - count);
            count += 8;
        }
    }

    bool NextBlock()
    {
        if (stream == nullptr || streamLeft == 0) {
            return false;
        }
        uint32_t want = std::min(streamLeft, kBlockSize);
        uint32_t got = stream->ReadBytes(inBlock, want, 1);
        streamLeft = got < want ? 0 : streamLeft - got;
        streamRead += got;
        earlierBlocks += static_cast<uint64_t>(limit - blockStart);
        blockStart = next = inBlock;
        limit = inBlock + got;
        return got > 0;
    }

    // The bytes that a reader fetching one byte whenever eight or fewer bits
    // are pending would have taken. Its last fetch came before the last bit
    // taken (every symbol ends with a single-bit read), when at least nine
    // bits had to be pending: one byte more than the bits used so far.
    uint64_t BytesTakenOneByOne() const
    {
        uint64_t used = BitsUsed();
        return used == 0 ? 0 : 1 + (used + 7) / 8;
    }

    // The bits the symbols took, the zero bits made up past the input included.
    uint64_t BitsUsed() const
    {
        uint64_t fetched = earlierBlocks + static_cast<uint64_t>(next - blockStart) + zeroBytes;
        return fetched * 8 - count;
    }
};

// Where decoded bytes go: the loop writes straight into [begin, limit) and
// asks the sink for more room when that is full.
struct Window {
    uint8_t* cur;
    uint8_t* limit;
};

struct MemorySink {
    Window window;

    Window MoreRoom(uint8_t* cur) { return {cur, cur}; }
};

struct StreamSink {
    Stream* stream;
    uint32_t room; // bytes that may still be written before `end`
    uint32_t written = 0;
    Window window{outBlock, outBlock};

    StreamSink(Stream* s, uint32_t r)
        : stream(s)
        , room(r)
    {
        window = MoreRoom(outBlock);
    }

    Window MoreRoom(uint8_t* cur)
    {
        Flush(cur);
        uint32_t grant = std::min(room, kBlockSize);
        room -= grant;
        return {outBlock, outBlock + grant};
    }

    void Flush(uint8_t* cur)
    {
        auto pending = static_cast<uint32_t>(cur - outBlock);
        if (pending == 0) {
            return;
        }
        uint32_t done = stream->WriteBytes(outBlock, pending, 1);
        if (done < pending) {
            errorFlag = 1; // the stream lost bytes
        }
        written += done;
    }
};

// Bits kept pending for a symbol: enough for any code the tree can hold
// (see DecodeSymbols) and for the fourteen bits of a position.
constexpr uint32_t kSymbolBits = 32;

// Decodes symbols until `stopAt` bytes are out; returns the bytes produced
// (a last match may run past `stopAt`).
template <typename Sink>
uint64_t DecodeSymbols(BitReader& in, Sink& sink, uint64_t stopAt)
{
    uint64_t bits = in.bits;
    uint32_t count = in.count;
    const uint8_t* next = in.next;
    const uint8_t* limit = in.limit;
    auto refill = [&] {
        if (limit - next >= 8) {
            bits |= LoadU64BE(next) >> count;
            uint32_t taken = (63 - count) >> 3;
            next += taken;
            count += taken * 8;
        } else {
            in.bits = bits;
            in.count = count;
            in.next = next;
            in.RefillSlowly();
            bits = in.bits;
            count = in.count;
            next = in.next;
            limit = in.limit;
        }
    };
    uint8_t* cur = sink.window.cur;
    uint8_t* end = sink.window.limit;
    auto put = [&](uint8_t b) {
        if (cur == end) {
            Window w = sink.MoreRoom(cur);
            cur = w.cur;
            end = w.limit;
            if (cur == end) {
                errorFlag = 1;
                return;
            }
        }
        *cur++ = b;
    };

    uint64_t produced = 0;
    uint32_t r = kFirstRingWrite;
    while (produced < stopAt) {
        // Topped up before every symbol, so the branch is taken the same
        // way until the last eight bytes.
        if (limit - next >= 8) {
            bits |= LoadU64BE(next) >> count;
            next += (63 - count) >> 3;
            count |= 56;
        } else if (count < kSymbolBits) {
            refill();
        }
        // With the sibling order the counts along a path grow at least like
        // Fibonacci numbers, and the root never passes MAX_FREQ, so no code
        // is longer than 21 bits: the pending bits always suffice.
        uint32_t k = son[R];
        uint32_t depth = 0;
        uint64_t walked = bits;
#pragma GCC unroll 4
        do {
            k = son[k + static_cast<uint32_t>(walked >> 63)];
            walked <<= 1;
            ++depth;
        } while (k < T);
        if (depth <= count) {
            bits = walked;
            count -= depth;
        } else {
            k = son[R];
            do {
                if (count == 0) {
                    refill();
                }
                k = son[k + static_cast<uint32_t>(bits >> 63)];
                bits <<= 1;
                --count;
            } while (k < T);
        }
        uint32_t c = k - T;
        Update(c);

        if (c < 256) {
            put(static_cast<uint8_t>(c));
            ring[r] = static_cast<uint8_t>(c);
            r = (r + 1) & (N - 1);
            ++produced;
            continue;
        }

        if (count < 14) {
            refill();
        }
        // Eight bits pick the upper six bits of the position and tell how
        // long their code is; the lower six follow the code.
        uint32_t byte = static_cast<uint32_t>(bits >> 56);
        uint32_t codeLength = kPosition.dLen[byte];
        uint32_t low = static_cast<uint32_t>(bits >> (58 - codeLength)) & 0x3F;
        bits <<= codeLength + 6;
        count -= codeLength + 6;
        uint32_t position = static_cast<uint32_t>(kPosition.dCode[byte]) << 6 | low;

        uint32_t from = (r - position - 1) & (N - 1);
        uint32_t length = c - (255 - THRESHOLD);
        const uint64_t room = static_cast<uint64_t>(end - cur);
        if (from + length <= N && r + length <= N && room >= length) {
            uint8_t* to = ring + r;
            const uint8_t* src = ring + from;
            if ((from > r || position >= 7) && room >= length + 8 && produced + length + 8 <= stopAt) {
                // Eight bytes at a time. Each word is complete before it is
                // read: a source behind is at least eight bytes behind, one
                // ahead (the oldest bytes of the window) stays ahead of the
                // writes. The last word may pass the match: the window bytes
                // there are put back, and the output bytes there are
                // written again by the bytes that follow.
                uint64_t kept;
                std::memcpy(&kept, to + length, sizeof kept);
                for (uint32_t i = 0; i < length; i += 8) {
                    uint64_t word;
                    std::memcpy(&word, src + i, sizeof word);
                    std::memcpy(to + i, &word, sizeof word);
                    std::memcpy(cur + i, &word, sizeof word);
                }
                std::memcpy(to + length, &kept, sizeof kept);
            } else {
                // Byte by byte: a near source repeats the bytes just made.
                for (uint32_t i = 0; i < length; ++i) {
                    to[i] = src[i];
                }
                std::memcpy(cur, to, length);
            }
            cur += length;
            r = (r + length) & (N - 1);
        } else {
            for (uint32_t i = 0; i < length; ++i) {
                uint8_t b = ring[(from + i) & (N - 1)];
                put(b);
                ring[r] = b;
                r = (r + 1) & (N - 1);
            }
        }
        produced += length;
    }
    in.bits = bits;
    in.count = count;
    in.next = next;
    in.limit = limit;
    sink.window = {cur, end};
    return produced;
}

// The header of `in`, or 0 with the error flag when it cannot be read.
uint32_t ReadHeader(LzBuffer& in)
{
    if (!HeaderReadable(in)) {
        errorFlag = 1;
        return 0;
    }
    if (InputIsStream(in)) {
        uint32_t length = in.stream->ReadU32(1);
        in.position += in.stream->LastCount();
        return length;
    }
    if (in.data == nullptr) {
        errorFlag = 1;
        return 0;
    }
    uint32_t length = LoadU32LE(in.data + in.position);
    in.position += 4;
    return length;
}

} // namespace

uint32_t Decode(LzBuffer& in, LzBuffer& out)
{
    uint32_t length = ReadHeader(in);
    if (length == 0) {
        return 0;
    }
    StartHuff();
    ResetRing();

    BitReader reader;
    const uint32_t available = Room(in);
    if (InputIsStream(in)) {
        reader.stream = in.stream;
        reader.streamLeft = available;
    } else if (in.data != nullptr) {
        reader.blockStart = reader.next = in.data + in.position;
        reader.limit = reader.next + available;
    }

    if (OutputIsStream(out)) {
        StreamSink sink(out.stream, Room(out));
        DecodeSymbols(reader, sink, length);
        sink.Flush(sink.window.cur);
        out.position += sink.written;
    } else if (out.data != nullptr) {
        uint8_t* begin = out.data + std::min(out.position, out.end);
        MemorySink sink{{begin, out.data + out.end}};
        DecodeSymbols(reader, sink, length);
        out.position += static_cast<uint32_t>(sink.window.cur - begin);
    } else {
        MemorySink sink{{nullptr, nullptr}};
        DecodeSymbols(reader, sink, length);
    }

    uint64_t taken = reader.BytesTakenOneByOne();
    if (reader.stream != nullptr) {
        taken = std::min<uint64_t>(taken, reader.streamRead);
        // A stream that cannot move back keeps what was read ahead, and
        // `position` says so.
        if (taken < reader.streamRead && reader.stream->Skip(-static_cast<int32_t>(reader.streamRead - taken)) == 0) {
            taken = reader.streamRead;
        }
    } else {
        taken = std::min<uint64_t>(taken, in.data != nullptr ? available : 0);
    }
    in.position += static_cast<uint32_t>(taken);
    return length;
}

} // namespace lzhuf

using namespace lzhuf;

const char* PackedFaultText(PackedFault fault)
{
    switch (fault) {
    case PackedFault::None:
        return "decodes whole";
    case PackedFault::HeaderUnreadable:
        return "its packed data is too short to hold a header";
    case PackedFault::InputEndedEarly:
        return "its packed data ends before the code does";
    case PackedFault::OutputShort:
        return "its packed data decodes to fewer bytes than the entry's size";
    case PackedFault::OutputLong:
        return "its packed data decodes to more bytes than the entry's size";
    }
    return "its packed data does not decode";
}

int LzhufDecodeResource(const uint8_t* packed, uint32_t storedSize, uint8_t* out, uint32_t size, PackedFault* fault)
{
    const uint32_t started = MillisecondTick();
    errorFlag = 0;
    PackedFault found = PackedFault::None;
    LzBuffer in{const_cast<uint8_t*>(packed), 0, storedSize, 0, nullptr};
    uint32_t length = ReadHeader(in);
    if (errorFlag != 0) {
        found = size != 0 ? PackedFault::HeaderUnreadable : PackedFault::None;
    } else if (length < size) {
        found = PackedFault::OutputShort;
    } else if (length > size) {
        found = PackedFault::OutputLong;
    }
    if (length != 0) {
        StartHuff();
        ResetRing();
        BitReader reader;
        reader.blockStart = reader.next = packed + in.position;
        reader.limit = reader.next + Room(in);
        uint32_t room = out != nullptr ? size : 0;
        MemorySink sink{{out, out + room}};
        uint64_t produced = DecodeSymbols(reader, sink, std::min(length, room));
        // Stopping early only skips bytes that would not have fitted.
        if (produced < length) {
            errorFlag = 1;
        }
        if (found == PackedFault::None && reader.BitsUsed() > 8ull * Room(in)) {
            found = PackedFault::InputEndedEarly;
        }
    }
    PrintElapsed("Decoding", started);
    if (fault != nullptr) {
        *fault = found;
    }
    return errorFlag;
}
