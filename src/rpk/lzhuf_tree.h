// The LZHUF codec's shared part: its constants, the fixed position code, the
// one state of the process, the adaptive Huffman tree that both directions
// update step for step, and the buffer helpers. The codec itself is LZSS
// with binary search trees, that Huffman tree for literals and match
// lengths, and the fixed prefix code for positions; lzhuf.h is what the
// library sees of it:
//   lzhuf_tree.cpp     the state and the tree's rebuild;
//   lzhuf_decoder.cpp  Decode and LzhufDecodeResource;
//   lzhuf_encoder.cpp  Encode, with the encoder's search trees;
//   lzhuf.cpp          LZHuffData, the exported entry point.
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
#pragma once

#include "rpk/lzhuf.h"
#include "rpk/rpk.h"
#include "stream/stream.h"

#include <cstdint>
#include <cstring>

namespace lzhuf {

constexpr uint32_t N = 4096;                     // window size
constexpr uint32_t F = 60;                       // longest match, lookahead size
constexpr uint32_t THRESHOLD = 2;                // matches must be longer than this
constexpr uint32_t NIL = N;                      // empty link of the search trees
constexpr uint32_t N_CHAR = 256 - THRESHOLD + F; // literals and lengths 3..60
constexpr uint32_t T = N_CHAR * 2 - 1;           // nodes of the Huffman tree
constexpr uint32_t R = T - 1;                    // its root
constexpr uint32_t MAX_FREQ = 0x8000;            // root frequency that forces a rebuild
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
    uint8_t pCode[64]; // the code, left-aligned in eight bits
    uint8_t dCode[256];
    uint8_t dLen[256];
};

constexpr PositionCode MakePositionCode()
{
    constexpr uint8_t kCodesOfLength[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
    PositionCode table{};
    uint32_t index = 0;
    uint32_t code = 0; // next code, left-aligned in eight bits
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

inline constexpr PositionCode kPosition = MakePositionCode();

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

// The window, with a mirror of its first F - 1 bytes behind it so that the
// encoder compares strings that wrap without masking.
extern uint8_t ring[N + F - 1];

// Adaptive Huffman tree. Nodes are kept in order of frequency (with the
// sentinel 0xFFFF after the root), siblings side by side: son[k] and
// son[k] + 1 are k's children, and son[k] >= T marks a leaf of symbol
// son[k] - T. prnt maps nodes to their parent and, from T on, symbols to
// their leaf.
extern uint32_t freq[T + 1];
extern uint32_t son[T];
extern uint32_t prnt[T + N_CHAR];

// Set by a call that lost a byte or found no header; cleared by LZHuffData.
extern int errorFlag;

// Stream transfers go through these blocks, so the hot loops make no
// virtual calls.
constexpr uint32_t kBlockSize = 16384;
extern uint8_t inBlock[kBlockSize];
extern uint8_t outBlock[kBlockSize];

// ---- adaptive Huffman tree ----------------------------------------------

// Initial tree: every symbol once, leaves in symbol order.
void StartHuff();
// Halves the frequencies and rebuilds the tree from the leaves in their
// present order.
void Reconstruct();
// Every call starts with the window's first N - F bytes spaces and the
// rest zero.
void ResetRing();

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

// ---- buffers ------------------------------------------------------------

// Bytes of room (or of data) a memory block has from `position` to `end`.
inline uint32_t Room(const LzBuffer& buffer)
{
    return buffer.end > buffer.position ? buffer.end - buffer.position : 0;
}

inline bool InputIsStream(const LzBuffer& buffer)
{
    return buffer.stream != nullptr;
}

inline bool OutputIsStream(const LzBuffer& buffer)
{
    return buffer.isStream != 0 && buffer.stream != nullptr;
}

// Five bytes are enough: a stream of one literal of an eight-bit code is a
// header and one byte. Asking for six, as position + 4 < end - 1 would, makes
// such a stream (any one of the bytes 0x74 to 0xFF alone) undecodable.
inline bool HeaderReadable(const LzBuffer& buffer)
{
    return static_cast<uint64_t>(buffer.position) + 4 < buffer.end;
}

inline bool HeaderWritable(const LzBuffer& buffer)
{
    return static_cast<uint64_t>(buffer.position) + 5 < buffer.end;
}

inline uint32_t LoadU32LE(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t LoadU64BE(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// ---- the two directions and the timing line --------------------------------

// One call of each direction, as LZHuffData describes them; the error flag
// is cleared by the caller.
uint32_t Decode(LzBuffer& in, LzBuffer& out);
uint32_t Encode(LzBuffer& in, LzBuffer& out);
// The line every call prints: "Decoding took N miliseconds".
void PrintElapsed(const char* direction, uint32_t started);

} // namespace lzhuf
