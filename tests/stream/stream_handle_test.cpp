// The handle layer over memory blocks and files.
#include "stream/stream_handle.h"

#include "stream/stream.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kBlockSize = 10;

Bytes Counting(size_t size, uint8_t first)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

} // namespace

TEST(StreamHandle, NullHandles)
{
    uint8_t buffer[4] = {};
    EXPECT_EQ(StreamRead(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(StreamWrite(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(StreamSeek(nullptr, 0, 0), 1u);
    EXPECT_EQ(StreamTell(nullptr), kStreamNoPosition);
    EXPECT_EQ(StreamClose(nullptr), 1u);

    EXPECT_EQ(StreamOpenMemory(nullptr, 10), nullptr);
    EXPECT_EQ(StreamOpenMemory(buffer, 0), nullptr);
}

TEST(StreamHandle, HandlesWithoutTheirTarget)
{
    uint8_t buffer[4] = {};
    // Built by hand: the open functions never make these, but the record is public.
    for (uint32_t isStream : {0u, 1u}) {
        SCOPED_TRACE(isStream ? "stream handle without stream" : "memory handle without data");
        StreamHandle* h = new StreamHandle{nullptr, 0, 4, isStream, nullptr, 1};
        EXPECT_EQ(StreamRead(buffer, 1, 4, h), 0u);
        EXPECT_EQ(StreamWrite(buffer, 1, 4, h), 0u);
        EXPECT_EQ(StreamSeek(h, 0, 0), 1u);
        EXPECT_EQ(StreamTell(h), kStreamNoPosition);
        EXPECT_EQ(StreamClose(h), 0u);
    }
}

TEST(StreamHandle, MemoryHandleStartsAtZeroAndNeverOwnsItsBlock)
{
    Bytes block = Counting(kBlockSize, 0);
    StreamHandle* h = StreamOpenMemory(block.data(), kBlockSize);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->data, block.data());
    EXPECT_EQ(h->position, 0u);
    EXPECT_EQ(h->size, kBlockSize);
    EXPECT_EQ(h->isStream, 0u);
    EXPECT_EQ(h->stream, nullptr);
    EXPECT_EQ(h->ownsStream, 0u);
    EXPECT_EQ(StreamTell(h), 0u);
    EXPECT_EQ(StreamClose(h), 0u);
    EXPECT_EQ(block, Counting(kBlockSize, 0)); // still ours, and still intact
}

TEST(StreamHandle, MemoryReads)
{
    struct Case {
        uint32_t start;
        uint32_t elemSize;
        uint32_t count;
        uint32_t elements; // result
        uint32_t position; // after the read
    };
    const Case cases[] = {
        {0, 4, 4, 2, 10}, // a partial element is consumed but not counted
        {0, 1, 10, 10, 10},        {6, 1, 3, 3, 9}, {9, 1, 5, 1, 10},
        {3, 2, 0, 0, 3},           {0, 0, 4, 0, 0}, // element size 0 moves nothing
        {2, 2, 0x80000000u, 0, 2},                  // a byte count beyond 32 bits moves nothing
    };
    const Bytes block = Counting(kBlockSize, 0x40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.elemSize << " from " << c.start);
        Bytes memory = block;
        StreamHandle* h = StreamOpenMemory(memory.data(), kBlockSize);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(StreamSeek(h, static_cast<int32_t>(c.start), 0), 0u);
        uint8_t out[16];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(StreamRead(out, c.elemSize, c.count, h), c.elements);
        EXPECT_EQ(h->position, c.position);
        const uint32_t moved = c.position - c.start;
        EXPECT_EQ(Bytes(out, out + moved), Bytes(block.begin() + c.start, block.begin() + c.position));
        EXPECT_EQ(out[moved], 0xEEu);
        EXPECT_EQ(StreamRead(out, 1, 1, h), c.position < kBlockSize ? 1u : 0u);
        EXPECT_EQ(StreamClose(h), 0u);
    }
}

TEST(StreamHandle, MemoryWrites)
{
    struct Case {
        uint32_t start;
        uint32_t elemSize;
        uint32_t count;
        uint32_t elements; // result
        uint32_t position; // after the write
    };
    const Case cases[] = {
        {0, 1, 4, 4, 4},  {9, 1, 1, 0, 9}, // starting at the last byte writes nothing
        {8, 1, 1, 1, 9},  {6, 1, 3, 3, 9}, // ends just before the last byte: exactly what was given
        {6, 1, 4, 4, 10},                  // ends at the end of the block
        {5, 1, 8, 5, 10},                  // what fits
        {0, 4, 3, 2, 8},                   // what fits, in whole elements
        {7, 2, 2, 1, 9},  {0, 0, 4, 0, 0}, {0, 4, 0x40000000u, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.elemSize << " at " << c.start);
        // Guard bytes on both sides of the block catch writes outside it; the
        // source holds only what the caller gives, so over-reads show too.
        Bytes memory(kBlockSize + 4, 0xEE);
        uint8_t* block = memory.data() + 2;
        const size_t given = std::min<size_t>(size_t{c.elemSize} * c.count, 64);
        const Bytes source = Counting(given, 1);
        StreamHandle* h = StreamOpenMemory(block, kBlockSize);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(StreamSeek(h, static_cast<int32_t>(c.start), 0), 0u);
        EXPECT_EQ(StreamWrite(source.data(), c.elemSize, c.count, h), c.elements);
        EXPECT_EQ(h->position, c.position);

        Bytes expected(kBlockSize + 4, 0xEE);
        std::copy(source.begin(), source.begin() + (c.position - c.start), expected.begin() + 2 + c.start);
        EXPECT_EQ(memory, expected);
        EXPECT_EQ(StreamClose(h), 0u);
    }
}

TEST(StreamHandle, MemorySeeks)
{
    struct Case {
        int32_t offset;
        uint32_t whence;
        uint32_t result;
        uint32_t position; // from position 4
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {9, 0, 0, 9}, {10, 0, 1, 4},        {-1, 0, 1, 4},        {2, 1, 0, 6},   {-4, 1, 0, 0},
        {5, 1, 0, 9},   {6, 1, 1, 4}, {-5, 1, 1, 4},        {-1, 2, 0, 9},        {-10, 2, 0, 0}, {0, 2, 1, 4},
        {-11, 2, 1, 4}, {0, 3, 1, 4}, {INT32_MIN, 1, 1, 4}, {INT32_MAX, 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " whence " << c.whence);
        Bytes memory(kBlockSize);
        StreamHandle* h = StreamOpenMemory(memory.data(), kBlockSize);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(StreamSeek(h, 4, 0), 0u);
        EXPECT_EQ(StreamSeek(h, c.offset, c.whence), c.result);
        EXPECT_EQ(StreamTell(h), c.position);
        EXPECT_EQ(StreamClose(h), 0u);
    }
}

TEST(StreamHandle, FileHandleTracksTheStream)
{
    TempDir dir;
    const std::string path = dir.Path("handle.bin");
    EXPECT_EQ(StreamOpenFile(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(StreamOpenFile(path.c_str(), "q"), nullptr);

    StreamHandle* h = StreamOpenFile(path.c_str(), "wb+");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->data, nullptr);
    EXPECT_EQ(h->isStream, 1u);
    EXPECT_EQ(h->ownsStream, 1u);
    ASSERT_NE(h->stream, nullptr);
    EXPECT_STREQ(h->stream->TypeName(), "WIN32");
    EXPECT_EQ(h->position, 0u);
    EXPECT_EQ(h->size, 0u);

    const Bytes five = Counting(5, 1);
    EXPECT_EQ(StreamWrite(five.data(), 1, 5, h), 5u);
    EXPECT_EQ(h->position, 5u);
    EXPECT_EQ(h->size, 5u);

    EXPECT_EQ(StreamSeek(h, 0, 0), 0u);
    EXPECT_EQ(h->position, 0u);
    uint8_t out[8] = {};
    EXPECT_EQ(StreamRead(out, 1, 3, h), 3u);
    EXPECT_EQ(h->position, 3u);
    EXPECT_EQ(Bytes(out, out + 3), Counting(3, 1));

    EXPECT_EQ(StreamSeek(h, -1, 1), 0u);
    EXPECT_EQ(StreamTell(h), 2u);
    EXPECT_EQ(h->position, 2u);
    EXPECT_EQ(StreamSeek(h, -1, 2), 0u);
    EXPECT_EQ(StreamTell(h), 4u);
    EXPECT_EQ(StreamSeek(h, -10, 0), 1u);
    EXPECT_EQ(StreamSeek(h, -10, 1), 1u);
    EXPECT_EQ(StreamSeek(h, 0, 7), 1u);
    EXPECT_EQ(StreamTell(h), 4u);
    // Unlike a memory block, a file may be positioned at its end.
    EXPECT_EQ(StreamSeek(h, 0, 2), 0u);
    EXPECT_EQ(h->position, 5u);

    // Two bytes asked for, one there: no whole element, but the byte is gone.
    ASSERT_EQ(StreamSeek(h, 4, 0), 0u);
    EXPECT_EQ(StreamRead(out, 2, 1, h), 0u);
    EXPECT_EQ(h->position, 5u);
    EXPECT_EQ(StreamTell(h), 5u);

    EXPECT_EQ(StreamClose(h), 0u);
    EXPECT_EQ(GetFile(path), five);
}

TEST(StreamHandle, CloseLeavesABorrowedStreamAlone)
{
    Stream borrowed; // on the stack: deleting it would be caught by the sanitizer build
    StreamHandle* h = new StreamHandle{nullptr, 0, 0, 1, &borrowed, 0};
    uint8_t buffer[2] = {};
    EXPECT_EQ(StreamRead(buffer, 1, 2, h), 0u);
    EXPECT_EQ(StreamTell(h), 0u); // the null stream's answer, passed through
    EXPECT_EQ(StreamClose(h), 0u);
    EXPECT_STREQ(borrowed.TypeName(), "Dummy");
}
