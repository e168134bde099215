// The base class is the null stream: nothing moves and every answer is zero.
#include "stream/stream.h"

#include <gtest/gtest.h>

#include <cstring>

// Calls the methods of a plain Stream object and expects zero from each call that returns a
// number, whatever the arguments. Open answers 0 too, so no file stands behind the later calls.
// One buffer is passed to the reads, block writes, cuts and inserts in turn and compared once at
// the end.
TEST(NullStream, AnswersZeroAndTouchesNothing)
{
    Stream stream;
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A second copy is needed because the calls below receive buffer itself; a stray write by one
    // of them stays visible until the comparison.
    const char untouched[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};

    EXPECT_STREQ(stream.TypeName(), "Dummy");
    EXPECT_EQ(stream.Open("anything", "rb", 0), 0u);
    EXPECT_EQ(stream.Close(), 0u);
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(stream.AtEnd(), 0u);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(stream.LastCount(), 0u);
    // The name is a null pointer, not an empty string, so callers must test it before using it as
    // text.
    EXPECT_EQ(stream.FileName(), nullptr);
    stream.Flush();
    EXPECT_EQ(stream.SeekEdge(1), 0u);
    EXPECT_EQ(stream.SeekEdge(0), 0u);
    EXPECT_EQ(stream.Seek(5), 0u);
    EXPECT_EQ(stream.Skip(-1), 0u);
    EXPECT_EQ(stream.Truncate(), 0u);

    EXPECT_EQ(stream.ReadU8(1), 0u);
    EXPECT_EQ(stream.ReadU16(1), 0u);
    EXPECT_EQ(stream.ReadU32(0), 0u);
    EXPECT_EQ(stream.ReadString(buffer, sizeof buffer, 1), 0u);
    EXPECT_EQ(stream.ReadBytes(buffer, sizeof buffer, 1), 0u);
    EXPECT_EQ(stream.WriteU8(1, 1), 0u);
    EXPECT_EQ(stream.WriteU16(1, 1), 0u);
    EXPECT_EQ(stream.WriteU32(1, 1), 0u);
    EXPECT_EQ(stream.WriteString("abc", 1), 0u);
    EXPECT_EQ(stream.WriteBytes(buffer, sizeof buffer, 1), 0u);

    EXPECT_EQ(stream.ReadU8At(2, 1), 0u);
    EXPECT_EQ(stream.ReadU16At(2, 1), 0u);
    EXPECT_EQ(stream.ReadU32At(2, 0), 0u);
    EXPECT_EQ(stream.ReadStringAt(buffer, sizeof buffer, 2, 1), 0u);
    EXPECT_EQ(stream.ReadBytesAt(buffer, sizeof buffer, 2, 1), 0u);
    EXPECT_EQ(stream.WriteU8At(1, 2, 1), 0u);
    EXPECT_EQ(stream.WriteU16At(1, 2, 1), 0u);
    EXPECT_EQ(stream.WriteU32At(1, 2, 1), 0u);
    EXPECT_EQ(stream.WriteStringAt("abc", 2, 1), 0u);
    EXPECT_EQ(stream.WriteBytesAt(buffer, sizeof buffer, 2, 1), 0u);

    EXPECT_EQ(stream.Cut(4, buffer), 0u);
    EXPECT_EQ(stream.CutAt(0, 4, buffer, 1), 0u);
    EXPECT_EQ(stream.Insert(4, buffer, 1), 0u);
    EXPECT_EQ(stream.InsertAt(0, 4, buffer, 1), 0u);

    // Compares all eight bytes, so even a lone terminator stored by ReadString would fail here.
    EXPECT_EQ(std::memcmp(buffer, untouched, sizeof buffer), 0);
}
