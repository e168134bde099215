// Byte streams: the Stream interface and its null implementation.
//
// A Stream moves bytes, 16- and 32-bit little-endian integers, NUL-terminated
// strings and blocks to and from some backing store. Every read and write but
// Cut takes a final `advance` flag:
//   non-zero  the position is left after the data that was moved;
//   zero      the position is noted with Tell first and restored with Seek
//             afterwards (a peek, or a write in place).
// The positioned forms (names ending in "At") Seek to `pos` before the
// transfer; with advance zero they return to where the stream was before the
// call.
//
// The base class is the null stream: every operation does nothing and returns
// zero of its type; TypeName is "Dummy". Win32Stream (win32_stream.h) is the
// file stream. Nothing here reports errors beyond results, and nothing locks:
// one stream is used by one thread at a time.
//
// All sizes, positions and counts are 32-bit; Tell's "unknown" is 0xFFFFFFFF.
#pragma once

#include <cstdint>

class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // Owners destroy streams through the pointer they hold, which may be a
    // Stream*, so destruction dispatches to the concrete class.
    virtual ~Stream() = default;

    virtual const char* TypeName();
    // Result: 0 failed, 1 opened, 2 opened but the name copy could not be made.
    virtual uint32_t Open(const char* name, const char* mode, uint32_t flags);
    virtual uint32_t Close();
    virtual uint32_t Size();
    virtual uint32_t AtEnd();
    virtual uint32_t Tell();
    virtual uint32_t LastCount();
    virtual const char* FileName();
    virtual void Flush();
    // toStart non-zero: move to the start; zero: move to the end.
    virtual uint32_t SeekEdge(uint32_t toStart);
    virtual uint32_t Seek(int32_t pos);
    virtual uint32_t Skip(int32_t delta);
    virtual uint32_t Truncate();

    virtual uint8_t ReadU8(uint32_t advance);
    virtual uint16_t ReadU16(uint32_t advance);
    virtual uint32_t ReadU32(uint32_t advance);
    virtual uint32_t ReadString(char* buffer, uint32_t capacity, uint32_t advance);
    virtual uint32_t ReadBytes(void* buffer, uint32_t count, uint32_t advance);
    virtual uint32_t WriteU8(uint8_t value, uint32_t advance);
    virtual uint32_t WriteU16(uint16_t value, uint32_t advance);
    virtual uint32_t WriteU32(uint32_t value, uint32_t advance);
    virtual uint32_t WriteString(const char* string, uint32_t advance);
    virtual uint32_t WriteBytes(const void* buffer, uint32_t count, uint32_t advance);

    virtual uint8_t ReadU8At(uint32_t pos, uint32_t advance);
    virtual uint16_t ReadU16At(uint32_t pos, uint32_t advance);
    virtual uint32_t ReadU32At(uint32_t pos, uint32_t advance);
    virtual uint32_t ReadStringAt(char* buffer, uint32_t capacity, uint32_t pos, uint32_t advance);
    virtual uint32_t ReadBytesAt(void* buffer, uint32_t count, uint32_t pos, uint32_t advance);
    virtual uint32_t WriteU8At(uint8_t value, uint32_t pos, uint32_t advance);
    virtual uint32_t WriteU16At(uint16_t value, uint32_t pos, uint32_t advance);
    virtual uint32_t WriteU32At(uint32_t value, uint32_t pos, uint32_t advance);
    virtual uint32_t WriteStringAt(const char* string, uint32_t pos, uint32_t advance);
    virtual uint32_t WriteBytesAt(const void* buffer, uint32_t count, uint32_t pos, uint32_t advance);

    // Removes `count` bytes at the position (read into `buffer` first when it
    // is non-null). The file keeps its length: call Truncate where it should end.
    virtual uint32_t Cut(uint32_t count, void* buffer);
    virtual uint32_t CutAt(uint32_t pos, uint32_t count, void* buffer, uint32_t advance);
    // Inserts `count` bytes from `buffer` at the position, moving the tail up.
    virtual uint32_t Insert(uint32_t count, const void* buffer, uint32_t advance);
    virtual uint32_t InsertAt(uint32_t pos, uint32_t count, const void* buffer, uint32_t advance);
};
