// The plain LZHUF decoder that the codec's speed is measured against: the
// straightforward form of the published algorithm, one GetBit per bit over a
// 16-bit bit buffer that fetches one byte at a time, and the tree update
// with its linear scan. It shares no code or state with the library's codec,
// so it also serves the tests as an independent account of the format and of
// how many bytes a one-byte-at-a-time reader takes.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReferenceDecodeResult {
    bool headerRead = false; // five or more bytes: the header and some code
    uint32_t length = 0;     // L from the header
    uint64_t produced = 0;   // bytes decoded (a last match may pass L)
    size_t bytesTaken = 0;   // bytes of `packed` fetched, header included
    int deepestCode = 0;     // bits of the longest symbol code met
};

// Decodes `packed` (header included). The first `outSize` decoded bytes go to
// `out`, the rest are dropped. Not reentrant.
ReferenceDecodeResult ReferenceLzhufDecode(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize);
