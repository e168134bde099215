// LZHUF: the codec of packed archive entries (internal to the library).
//
// LZHUF is LZSS over a 4096-byte window (matches of 3 to 60 bytes, found
// with binary search trees) whose literals and match lengths are coded with
// an adaptive Huffman tree of 314 symbols, and whose match positions carry
// their upper six bits in a fixed prefix code and their lower six verbatim.
// The bit stream is the one of the published 1988 LZHUF program, so data
// packed by it decodes here and data packed here decodes there.
//
// Packed data:
//   [0] 4 bytes  unpacked length L, unsigned little-endian
//   [4] ...      the bit stream, most significant bit first, the last byte
//                padded with zero bits; no end marker, decoding stops after
//                L bytes.
//
// Entry points:
//   LZHuffData (rpk.h)    the exported codec, both directions, on memory
//                         blocks or streams, exactly as described there and
//                         below;
//   LzhufDecodeResource   what the resource manager uses: packed bytes that
//                         are already in memory, decoded into the entry's
//                         block;
//   LzhufMaxUnpackedSize  the most a packed stream of a given size can hold,
//                         so a directory entry that claims more is refused
//                         before anything is allocated.
//
// LZHuffData in detail:
//   - mode 0 decodes `in` into `out`; any other mode encodes.
//   - The input reads from `in->stream` when that is non-null; the output
//     writes to `out->stream` when `out->isStream` is set and the stream is
//     non-null. Otherwise a buffer is the memory block `data`, and a null
//     `data` (or a null LzBuffer) is a block with nothing in it and no room.
//   - `position` counts the bytes actually moved; a byte that does not fit
//     before `end` is dropped and sets the error flag.
//   - Decoding reads the header when at least five bytes are left (the
//     header and one byte of code); otherwise the error flag is set and L is
//     0. It then produces L bytes (a last match may run past L: those bytes
//     are produced too, and dropped if there is no room), reading zero bits
//     once the input is used up. The input's `position`, and in stream mode
//     the stream's own position, end where a reader that fetches one byte
//     whenever eight or fewer bits are pending leaves them: the codec reads
//     ahead in blocks and moves the stream back (a stream that cannot move
//     back stays after what was read, and `position` counts that). A failed
//     stream write sets the error flag too.
//   - Encoding takes L = `in->end` bytes from position 0 of the input (in
//     stream mode from the stream's position; missing bytes read as zero,
//     and `position` counts the bytes the stream gave), writes the header when more than
//     five bytes of room are left on the output (otherwise the error flag is
//     set and the code follows without header), and reports the code bytes
//     produced plus 4, whether or not they fitted.
//   - *length (when non-null): L when decoding, packed size when encoding.
//   - Result: the error flag, 0 or 1.
//   - Every call prints one timing line on standard output.
//
// Threads: all state (window, trees, bit buffers, the error flag) is static
// and nothing is allocated; calls must not overlap anywhere in the process.
#pragma once

#include <cstdint>

// What decoding a packed entry as a whole tells about it, where the codec
// can tell: its header missing, its code used up before the header's length
// was reached, or a header length other than the entry's size.
enum class PackedFault {
    None,
    HeaderUnreadable, // fewer than five stored bytes for a non-empty entry
    InputEndedEarly,  // the code needed bits past its stored bytes
    OutputShort,      // the header's length is below the entry's size
    OutputLong,       // the header's length is above the entry's size
};

const char* PackedFaultText(PackedFault fault);

// Decodes `storedSize` packed bytes into `out`, which holds `size` bytes (the
// entry's unpacked size): the bytes are exactly those that LZHuffData gives
// in memory mode with in = {packed, 0, storedSize} and out = {out, 0, size},
// but decoding stops as soon as `out` is full, so a header that claims more
// than `size` costs no more work than `size` bytes. Bytes of `out` that the
// data does not reach are left alone. Prints the decoding line as
// LZHuffData does. Result: LZHuffData's error flag for that call; *fault
// (when non-null) says whether the entry decoded whole.
int LzhufDecodeResource(const uint8_t* packed, uint32_t storedSize, uint8_t* out, uint32_t size,
                        PackedFault* fault = nullptr);

// The largest L that a valid packed stream of `storedSize` bytes (header
// included) can decode to.
//
// Every symbol costs at least one bit of Huffman code. The best a symbol can
// do is a match of 60 bytes, which adds the position: at least 3 bits of
// prefix code plus 6 verbatim bits. So 60 bytes cost at least 10 bits, and
// each stored byte after the header yields at most 48 bytes. A stream from
// the encoder ends inside its own bytes (only the zero padding of its last
// byte is left over), so this bound is exact up to rounding; the margin of
// one longest match only keeps it safe against off-by-one reasoning. Fewer
// than five stored bytes decode to nothing. Saturates at 0xFFFFFFFF.
constexpr uint32_t LzhufMaxUnpackedSize(uint32_t storedSize)
{
    constexpr uint64_t kHeaderSize = 4;
    constexpr uint64_t kBytesPerStoredByte = 48;
    constexpr uint64_t kMargin = 60;
    if (storedSize <= kHeaderSize) {
        return 0;
    }
    uint64_t most = (storedSize - kHeaderSize) * kBytesPerStoredByte + kMargin;
    return most > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(most);
}
