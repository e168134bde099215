// The null stream: every operation does nothing and answers zero, so a Stream
// can stand in wherever a stream is needed but nothing should move.
#include "stream/stream.h"

const char* Stream::TypeName()
{
    return "Dummy";
}

// Zero is the failure result of Open, so a caller that checks it sees a stream that would not
// open.
uint32_t Stream::Open(const char*, const char*, uint32_t)
{
    return 0;
}

uint32_t Stream::Close()
{
    return 0;
}

uint32_t Stream::Size()
{
    return 0;
}

// Zero means "not at the end", so a loop that reads until AtEnd answers non-zero never finishes on
// this stream.
uint32_t Stream::AtEnd()
{
    return 0;
}

// The answer is position 0, not the 0xFFFFFFFF that marks an unknown position, so callers take it
// as valid.
uint32_t Stream::Tell()
{
    return 0;
}

uint32_t Stream::LastCount()
{
    return 0;
}

const char* Stream::FileName()
{
    return nullptr;
}

void Stream::Flush() {}

uint32_t Stream::SeekEdge(uint32_t)
{
    return 0;
}

// Zero reports a failed seek; StreamSeek over such a stream therefore returns 1.
uint32_t Stream::Seek(int32_t)
{
    return 0;
}

uint32_t Stream::Skip(int32_t)
{
    return 0;
}

uint32_t Stream::Truncate()
{
    return 0;
}

uint8_t Stream::ReadU8(uint32_t)
{
    return 0;
}

uint16_t Stream::ReadU16(uint32_t)
{
    return 0;
}

uint32_t Stream::ReadU32(uint32_t)
{
    return 0;
}

// The buffer is not touched, not even to store a terminator, so a caller must look at the count
// before using it as a string.
uint32_t Stream::ReadString(char*, uint32_t, uint32_t)
{
    return 0;
}

// Zero bytes are delivered and the buffer keeps its old contents.
uint32_t Stream::ReadBytes(void*, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteU8(uint8_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteU16(uint16_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteU32(uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteString(const char*, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteBytes(const void*, uint32_t, uint32_t)
{
    return 0;
}

uint8_t Stream::ReadU8At(uint32_t, uint32_t)
{
    return 0;
}

uint16_t Stream::ReadU16At(uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::ReadU32At(uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::ReadStringAt(char*, uint32_t, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::ReadBytesAt(void*, uint32_t, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteU8At(uint8_t, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteU16At(uint16_t, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteU32At(uint32_t, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteStringAt(const char*, uint32_t, uint32_t)
{
    return 0;
}

uint32_t Stream::WriteBytesAt(const void*, uint32_t, uint32_t, uint32_t)
{
    return 0;
}

// A non-null buffer is left unfilled, and the zero result reads as a failed cut.
uint32_t Stream::Cut(uint32_t, void*)
{
    return 0;
}

uint32_t Stream::CutAt(uint32_t, uint32_t, void*, uint32_t)
{
    return 0;
}

uint32_t Stream::Insert(uint32_t, const void*, uint32_t)
{
    return 0;
}

uint32_t Stream::InsertAt(uint32_t, uint32_t, const void*, uint32_t)
{
    return 0;
}
