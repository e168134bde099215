// The LZHUF codec: LZSS with binary search trees, an adaptive Huffman tree
// for literals and match lengths, and a fixed prefix code for positions.
//
// The tree, the search trees and the position code follow the published
// program step for step, because the bit stream is defined by them: any
// other tie rule or update order gives other bits. What differs is only how
// bits and bytes are moved:
//   - the decoder keeps up to 64 bits pending, tops them up eight bytes at a
//     time before each symbol and walks the tree without a check per bit,
//     instead of fetching one byte whenever eight or fewer bits are left;
//   - matches are copied eight bytes at a time where they do not overlap
//     themselves closely;
//   - stream input is read ahead in blocks, and the stream is moved back
//     afterwards to where the one-byte-at-a-time reader would have left it;
//     stream output is collected in blocks;
//   - the encoder emits codes of any depth (the published one keeps a code
//     in 16 bits, and a deeper leaf would lose its last bits).
#include "lzhuf.h"

#include "rpk.h"
#include "stream.h"
#include "tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t N = 4096;              // window size
constexpr uint32_t F = 60;                // longest match, lookahead size
constexpr uint32_t THRESHOLD = 2;         // matches must be longer than this
constexpr uint32_t NIL = N;               // empty link of the search trees
constexpr uint32_t N_CHAR = 256 - THRESHOLD + F;  // literals and lengths 3..60
constexpr uint32_t T = N_CHAR * 2 - 1;    // nodes of the Huffman tree
constexpr uint32_t R = T - 1;             // its root
constexpr uint32_t MAX_FREQ = 0x8000;     // root frequency that forces a rebuild
constexpr uint32_t kFirstRingWrite = N - F;
constexpr uint8_t kRingFill = 0x20;

static_assert(N_CHAR == 314 && T == 627 && R == 626 && kFirstRingWrite == 4036);

// The position code: the upper six bits of a match position are coded with
// these lengths (as a canonical prefix code: codes of equal length follow
// each other, shorter codes first), the lower six bits follow verbatim.
// Decoding looks at the next eight bits: dCode gives the upper six bits,
// dLen how many of the eight belong to the code.
struct PositionCode {
    uint8_t pLen[64];
    uint8_t pCode[64];   // the code, left-aligned in eight bits
    uint8_t dCode[256];
    uint8_t dLen[256];
};

constexpr PositionCode MakePositionCode()
{
    constexpr uint8_t kCodesOfLength[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
    PositionCode table{};
    uint32_t index = 0;
    uint32_t code = 0;  // next code, left-aligned in eight bits
    for (uint32_t length = 3; length <= 8; ++length) {
        for (uint32_t n = 0; n < kCodesOfLength[length]; ++n) {
            table.pLen[index] = static_cast<uint8_t>(length);
            table.pCode[index] = static_cast<uint8_t>(code);
            uint32_t span = 1u << (8 - length);
            for (uint32_t b = code; b < code + span; ++b) {
                table.dCode[b] = static_cast<uint8_t>(index);
                table.dLen[b] = static_cast<uint8_t>(length);
            }
            code += span;
            ++index;
        }
    }
    return table;
}

constexpr PositionCode kPosition = MakePositionCode();

// Spot checks against the published tables, one per code length and the
// boundaries between lengths.
static_assert(kPosition.pCode[0] == 0x00 && kPosition.pLen[0] == 3);
static_assert(kPosition.pCode[1] == 0x20 && kPosition.pCode[3] == 0x40 && kPosition.pLen[3] == 4);
static_assert(kPosition.pCode[4] == 0x50 && kPosition.pCode[11] == 0x88 && kPosition.pLen[11] == 5);
static_assert(kPosition.pCode[12] == 0x90 && kPosition.pCode[23] == 0xBC && kPosition.pLen[23] == 6);
static_assert(kPosition.pCode[24] == 0xC0 && kPosition.pCode[47] == 0xEE && kPosition.pLen[47] == 7);
static_assert(kPosition.pCode[48] == 0xF0 && kPosition.pCode[63] == 0xFF && kPosition.pLen[63] == 8);
static_assert(kPosition.dCode[0x1F] == 0x00 && kPosition.dCode[0x20] == 0x01 && kPosition.dCode[0x4F] == 0x03);
static_assert(kPosition.dCode[0x50] == 0x04 && kPosition.dCode[0x8F] == 0x0B && kPosition.dCode[0x90] == 0x0C);
static_assert(kPosition.dCode[0xBF] == 0x17 && kPosition.dCode[0xC0] == 0x18 && kPosition.dCode[0xEF] == 0x2F);
static_assert(kPosition.dCode[0xF0] == 0x30 && kPosition.dCode[0xFF] == 0x3F);
static_assert(kPosition.dLen[0x1F] == 3 && kPosition.dLen[0x20] == 4 && kPosition.dLen[0x50] == 5);
static_assert(kPosition.dLen[0x90] == 6 && kPosition.dLen[0xC0] == 7 && kPosition.dLen[0xF0] == 8);

// ---- codec state: one instance for the process --------------------------

// The window, with a mirror of its first F - 1 bytes behind it so that the
// encoder compares strings that wrap without masking.
uint8_t ring[N + F - 1];

// Adaptive Huffman tree. Nodes are kept in order of frequency (with the
// sentinel 0xFFFF after the root), siblings side by side: son[k] and
// son[k] + 1 are k's children, and son[k] >= T marks a leaf of symbol
// son[k] - T. prnt maps nodes to their parent and, from T on, symbols to
// their leaf.
uint32_t freq[T + 1];
uint32_t son[T];
uint32_t prnt[T + N_CHAR];

// Search trees of the encoder: one per first byte, rooted at N + 1 + byte.
uint32_t lson[N + 257];
uint32_t rson[N + 257];
uint32_t dad[N + 257];
uint32_t matchPosition;
uint32_t matchLength;

int errorFlag;

// Stream transfers go through these blocks, so the hot loops make no
// virtual calls.
constexpr uint32_t kBlockSize = 16384;
uint8_t inBlock[kBlockSize];
uint8_t outBlock[kBlockSize];

// Leaf-to-root bits of the code being encoded; a leaf is at most T deep.
uint8_t codePath[T];

// ---- adaptive Huffman tree ----------------------------------------------

void StartHuff()
{
    for (uint32_t i = 0; i < N_CHAR; ++i) {
        freq[i] = 1;
        son[i] = i + T;
        prnt[i + T] = i;
    }
    uint32_t i = 0;
    for (uint32_t j = N_CHAR; j <= R; ++j, i += 2) {
        freq[j] = freq[i] + freq[i + 1];
        son[j] = i;
        prnt[i] = prnt[i + 1] = j;
    }
    freq[T] = 0xFFFF;
    prnt[R] = 0;
}

// Halves the frequencies and rebuilds the tree from the leaves in their
// present order.
void Reconstruct()
{
    uint32_t j = 0;
    for (uint32_t i = 0; i < T; ++i) {
        if (son[i] >= T) {
            freq[j] = (freq[i] + 1) / 2;
            son[j] = son[i];
            ++j;
        }
    }
    j = N_CHAR;
    for (uint32_t i = 0, k = 0; j < T; i += 2, ++j) {
        uint32_t f = freq[i] + freq[i + 1];
        freq[j] = f;
        for (k = j - 1; f < freq[k]; --k) {
        }
        ++k;
        uint32_t moved = j - k;
        std::memmove(&freq[k + 1], &freq[k], moved * sizeof freq[0]);
        freq[k] = f;
        std::memmove(&son[k + 1], &son[k], moved * sizeof son[0]);
        son[k] = i;
    }
    for (uint32_t i = 0; i < T; ++i) {
        uint32_t k = son[i];
        if (k >= T) {
            prnt[k] = i;
        } else {
            prnt[k] = prnt[k + 1] = i;
        }
    }
}

// The last node after `c` whose frequency is still below `k`, given that
// freq[c + 1] is: the frequencies are in order and end in the sentinel.
inline uint32_t LastBelow(uint32_t c, uint32_t k)
{
    uint32_t l = c + 1;
    while (k > freq[l + 1]) {
        ++l;
    }
    return l;
}

// Counts symbol `c` and restores the order of the tree: a node whose count
// passes the next node's changes places with the last node of smaller count,
// then its parent is counted, up to the root.
inline void Update(uint32_t c)
{
    if (freq[R] == MAX_FREQ) {
        Reconstruct();
    }
    c = prnt[c + T];
    do {
        uint32_t k = ++freq[c];
        if (k > freq[c + 1]) {
            uint32_t l = LastBelow(c, k);
            freq[c] = freq[l];
            freq[l] = k;

            uint32_t i = son[c];
            prnt[i] = l;
            if (i < T) {
                prnt[i + 1] = l;
            }
            uint32_t j = son[l];
            son[l] = i;
            prnt[j] = c;
            if (j < T) {
                prnt[j + 1] = c;
            }
            son[c] = j;
            c = l;
        }
        c = prnt[c];
    } while (c != 0);
}

void ResetRing()
{
    std::memset(ring, kRingFill, kFirstRingWrite);
    // What lies past the spaces is never part of valid data; clearing it
    // makes every call's output depend on its own input alone, as a fresh
    // run of the published program does.
    std::memset(ring + kFirstRingWrite, 0, sizeof ring - kFirstRingWrite);
}

// ---- buffers ------------------------------------------------------------

// Bytes of room (or of data) a memory block has from `position` to `end`.
uint32_t Room(const LzBuffer& buffer)
{
    return buffer.end > buffer.position ? buffer.end - buffer.position : 0;
}

bool InputIsStream(const LzBuffer& buffer)
{
    return buffer.stream != nullptr;
}

bool OutputIsStream(const LzBuffer& buffer)
{
    return buffer.isStream != 0 && buffer.stream != nullptr;
}

// Five bytes are enough: a stream of one literal of an eight-bit code is a
// header and one byte. Asking for six, as position + 4 < end - 1 would, makes
// such a stream (any one of the bytes 0x74 to 0xFF alone) undecodable.
bool HeaderReadable(const LzBuffer& buffer)
{
    return static_cast<uint64_t>(buffer.position) + 4 < buffer.end;
}

bool HeaderWritable(const LzBuffer& buffer)
{
    return static_cast<uint64_t>(buffer.position) + 5 < buffer.end;
}

uint32_t LoadU32LE(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t LoadU64BE(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// ---- decoder ------------------------------------------------------------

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
    uint64_t earlierBlocks = 0;  // bytes of the blocks before this one
    uint64_t zeroBytes = 0;      // bytes made up past the input
    Stream* stream = nullptr;    // null in memory mode
    uint32_t streamLeft = 0;     // bytes the stream may still give
    uint32_t streamRead = 0;     // bytes it gave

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
        uint64_t fetched = earlierBlocks + static_cast<uint64_t>(next - blockStart) + zeroBytes;
        uint64_t used = fetched * 8 - count;
        return used == 0 ? 0 : 1 + (used + 7) / 8;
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
    uint32_t room;          // bytes that may still be written before `end`
    uint32_t written = 0;
    Window window{outBlock, outBlock};

    StreamSink(Stream* s, uint32_t r) : stream(s), room(r) { window = MoreRoom(outBlock); }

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
            errorFlag = 1;  // the stream lost bytes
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
        if (taken < reader.streamRead &&
            reader.stream->Skip(-static_cast<int32_t>(reader.streamRead - taken)) == 0) {
            taken = reader.streamRead;
        }
    } else {
        taken = std::min<uint64_t>(taken, in.data != nullptr ? available : 0);
    }
    in.position += static_cast<uint32_t>(taken);
    return length;
}

// ---- encoder ------------------------------------------------------------

void InitTree()
{
    for (uint32_t i = N + 1; i <= N + 256; ++i) {
        rson[i] = NIL;
    }
    for (uint32_t i = 0; i < N; ++i) {
        dad[i] = NIL;
    }
}

// Inserts the string at r into the tree of its first byte and leaves the
// longest match in matchLength / matchPosition: among equally long matches
// the nearest one. A string equal to r over all F bytes is replaced by r.
void InsertNode(uint32_t r)
{
    int cmp = 1;
    const uint8_t* key = &ring[r];
    uint32_t p = N + 1 + key[0];
    rson[r] = lson[r] = NIL;
    matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (rson[p] != NIL) {
                p = rson[p];
            } else {
                rson[p] = r;
                dad[r] = p;
                return;
            }
        } else {
            if (lson[p] != NIL) {
                p = lson[p];
            } else {
                lson[p] = r;
                dad[r] = p;
                return;
            }
        }
        uint32_t i = 1;
        for (; i < F; ++i) {
            cmp = key[i] - ring[p + i];
            if (cmp != 0) {
                break;
            }
        }
        if (i > THRESHOLD) {
            uint32_t distance = ((r - p) & (N - 1)) - 1;
            if (i > matchLength) {
                matchPosition = distance;
                matchLength = i;
                if (matchLength >= F) {
                    break;
                }
            }
            if (i == matchLength && distance < matchPosition) {
                matchPosition = distance;
            }
        }
    }
    dad[r] = dad[p];
    lson[r] = lson[p];
    rson[r] = rson[p];
    dad[lson[p]] = r;
    dad[rson[p]] = r;
    if (rson[dad[p]] == p) {
        rson[dad[p]] = r;
    } else {
        lson[dad[p]] = r;
    }
    dad[p] = NIL;
}

void DeleteNode(uint32_t p)
{
    if (dad[p] == NIL) {
        return;
    }
    uint32_t q;
    if (rson[p] == NIL) {
        q = lson[p];
    } else if (lson[p] == NIL) {
        q = rson[p];
    } else {
        q = lson[p];
        if (rson[q] != NIL) {
            do {
                q = rson[q];
            } while (rson[q] != NIL);
            rson[dad[q]] = lson[q];
            dad[lson[q]] = dad[q];
            lson[q] = lson[p];
            dad[lson[p]] = q;
        }
        rson[q] = rson[p];
        dad[rson[p]] = q;
    }
    dad[q] = dad[p];
    if (rson[dad[p]] == p) {
        rson[dad[p]] = q;
    } else {
        lson[dad[p]] = q;
    }
    dad[p] = NIL;
}

// Input bytes for the encoder: exactly `length` of them, zeros where a
// stream has nothing more.
struct ByteSource {
    LzBuffer& buffer;
    uint32_t length;
    uint32_t taken = 0;
    uint32_t blockNext = 0;
    uint32_t blockSize = 0;

    bool Next(uint8_t& c)
    {
        if (taken == length) {
            return false;
        }
        ++taken;
        if (InputIsStream(buffer)) {
            if (blockNext == blockSize) {
                uint32_t want = std::min(length - (taken - 1), kBlockSize);
                uint32_t got = buffer.stream->ReadBytes(inBlock, want, 1);
                buffer.position += got;
                std::memset(inBlock + got, 0, want - got);
                blockNext = 0;
                blockSize = want;
            }
            c = inBlock[blockNext++];
        } else if (buffer.data != nullptr) {
            c = buffer.data[buffer.position++];
        } else {
            c = 0;
        }
        return true;
    }
};

// Output bits, most significant first, to a memory block or a stream.
struct BitWriter {
    LzBuffer& buffer;
    bool toStream;
    uint64_t pendingBits = 0;
    uint32_t pendingCount = 0;
    uint64_t produced = 0;   // code bytes, fitted or not
    uint32_t blockUsed = 0;  // stream mode: bytes that fitted, not yet written

    // The low `count` bits of `value`, count <= 32.
    void Put(uint32_t count, uint32_t value)
    {
        pendingBits = pendingBits << count | value;
        pendingCount += count;
        while (pendingCount >= 8) {
            pendingCount -= 8;
            Emit(static_cast<uint8_t>(pendingBits >> pendingCount));
        }
    }

    void Emit(uint8_t byte)
    {
        ++produced;
        if (static_cast<uint64_t>(buffer.position) + blockUsed >= buffer.end ||
            (!toStream && buffer.data == nullptr)) {
            errorFlag = 1;
            return;
        }
        if (toStream) {
            outBlock[blockUsed++] = byte;
            if (blockUsed == kBlockSize) {
                FlushBlock();
            }
        } else {
            buffer.data[buffer.position++] = byte;
        }
    }

    void FlushBlock()
    {
        if (blockUsed == 0) {
            return;
        }
        uint32_t done = buffer.stream->WriteBytes(outBlock, blockUsed, 1);
        if (done < blockUsed) {
            errorFlag = 1;  // the stream lost bytes
        }
        buffer.position += done;
        blockUsed = 0;
    }

    // The last partial byte, padded with zeros.
    void Finish()
    {
        if (pendingCount > 0) {
            Emit(static_cast<uint8_t>(pendingBits << (8 - pendingCount)));
            pendingCount = 0;
        }
        if (toStream) {
            FlushBlock();
        }
    }
};

void EncodeChar(BitWriter& out, uint32_t c)
{
    uint32_t depth = 0;
    uint32_t k = prnt[c + T];
    do {
        codePath[depth++] = static_cast<uint8_t>(k & 1);
        k = prnt[k];
    } while (k != R);
    // codePath holds the code from its last bit to its first.
    while (depth > 0) {
        uint32_t part = std::min<uint32_t>(depth, 32);
        uint32_t value = 0;
        for (uint32_t n = 0; n < part; ++n) {
            value = value << 1 | codePath[--depth];
        }
        out.Put(part, value);
    }
    Update(c);
}

void EncodePosition(BitWriter& out, uint32_t position)
{
    uint32_t upper = position >> 6;
    uint32_t length = kPosition.pLen[upper];
    out.Put(length, static_cast<uint32_t>(kPosition.pCode[upper]) >> (8 - length));
    out.Put(6, position & 0x3F);
}

uint32_t Encode(LzBuffer& in, LzBuffer& out)
{
    const uint32_t length = in.end;
    if (HeaderWritable(out) && (OutputIsStream(out) || out.data != nullptr)) {
        if (OutputIsStream(out)) {
            uint32_t written = out.stream->WriteU32(length, 1);
            out.position += written;
            if (written != 4) {
                errorFlag = 1;
            }
        } else {
            uint8_t* p = out.data + out.position;
            p[0] = static_cast<uint8_t>(length);
            p[1] = static_cast<uint8_t>(length >> 8);
            p[2] = static_cast<uint8_t>(length >> 16);
            p[3] = static_cast<uint8_t>(length >> 24);
            out.position += 4;
        }
    } else {
        errorFlag = 1;
    }
    if (length == 0) {
        return 4;
    }
    in.position = 0;

    StartHuff();
    InitTree();
    ResetRing();
    ByteSource source{in, length};
    BitWriter writer{out, OutputIsStream(out)};

    uint32_t s = 0;
    uint32_t r = N - F;
    uint32_t len = 0;
    uint8_t c = 0;
    while (len < F && source.Next(c)) {
        ring[r + len++] = c;
    }
    for (uint32_t i = 1; i <= F; ++i) {
        InsertNode(r - i);
    }
    InsertNode(r);
    do {
        if (matchLength > len) {
            matchLength = len;
        }
        if (matchLength <= THRESHOLD) {
            matchLength = 1;
            EncodeChar(writer, ring[r]);
        } else {
            EncodeChar(writer, 255 - THRESHOLD + matchLength);
            EncodePosition(writer, matchPosition);
        }
        const uint32_t consumed = matchLength;
        uint32_t i = 0;
        for (; i < consumed && source.Next(c); ++i) {
            DeleteNode(s);
            ring[s] = c;
            if (s < F - 1) {
                ring[s + N] = c;
            }
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        for (; i < consumed; ++i) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len != 0) {
                InsertNode(r);
            }
        }
    } while (len > 0);
    writer.Finish();
    return static_cast<uint32_t>(writer.produced + 4);
}

void PrintElapsed(const char* direction, uint32_t started)
{
    std::printf("%s took %lu miliseconds\n", direction,
                static_cast<unsigned long>(MillisecondTick() - started));
}

} // namespace

extern "C" int LZHuffData(LzBuffer* in, LzBuffer* out, uint32_t* length, int mode)
{
    const uint32_t started = MillisecondTick();
    LzBuffer noInput{};
    LzBuffer noOutput{};
    LzBuffer& input = in != nullptr ? *in : noInput;
    LzBuffer& output = out != nullptr ? *out : noOutput;
    errorFlag = 0;
    uint32_t result = mode == 0 ? Decode(input, output) : Encode(input, output);
    if (length != nullptr) {
        *length = result;
    }
    PrintElapsed(mode == 0 ? "Decoding" : "Encoding", started);
    return errorFlag;
}

int LzhufDecodeResource(const uint8_t* packed, uint32_t storedSize, uint8_t* out, uint32_t size)
{
    const uint32_t started = MillisecondTick();
    errorFlag = 0;
    LzBuffer in{const_cast<uint8_t*>(packed), 0, storedSize, 0, nullptr};
    uint32_t length = ReadHeader(in);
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
    }
    PrintElapsed("Decoding", started);
    return errorFlag;
}
