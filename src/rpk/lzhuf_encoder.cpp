// The LZHUF encoder: the longest match found in binary search trees, one per
// first byte, coded with the tree and the position code; see lzhuf_tree.h.
#include "rpk/lzhuf_tree.h"

#include <algorithm>

namespace lzhuf {

namespace {

// Search trees of the encoder: one per first byte, rooted at N + 1 + byte.
uint32_t lson[N + 257];
uint32_t rson[N + 257];
uint32_t dad[N + 257];
uint32_t matchPosition;
uint32_t matchLength;

// Leaf-to-root bits of the code being encoded; a leaf is at most T deep.
uint8_t codePath[T];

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
    uint64_t produced = 0;  // code bytes, fitted or not
    uint32_t blockUsed = 0; // stream mode: bytes that fitted, not yet written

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
        if (static_cast<uint64_t>(buffer.position) + blockUsed >= buffer.end || (!toStream && buffer.data == nullptr)) {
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
            errorFlag = 1; // the stream lost bytes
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

} // namespace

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

} // namespace lzhuf
