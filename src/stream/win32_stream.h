// Win32Stream: the file stream, over a POSIX file descriptor.
//
// Usage: create, Open (name, mode, flags), use, then Close or destroy (the
// destructor closes the file). After Close the same object may be opened
// again; Open on a stream that holds a file fails with 0.
//
// Open's mode: the first of 'r', 'w', 'a' present anywhere in the string
// decides; '+' adds the access that is missing; 'b' and everything else is
// ignored (access is always binary):
//   'r'  an existing file, read (with '+': read and write), at the start;
//   'w'  created, replacing any file, write (read and write), at the start;
//   'a'  opened, created if missing, write (read and write), at the end.
// Writes never jump to the end on their own: 'a' only places the position.
// Flag bits: 1 unbuffered, 2 random-access hint, 4 sequential-scan hint
// (handed to the kernel as access advice), 8 and 16 let others read and
// write the file meanwhile, which POSIX allows anyway. Folders cannot be
// opened. Names are Windows-style (see windows_path.h); FileName gives back
// the name exactly as Open was given it, not the path that was opened.
//
// There is no user-space buffering: every transfer is a system call, and
// ReadString reads one byte per call. Cut and Insert move data through a
// fixed 512-byte buffer and allocate nothing.
//
// On a stream without a file every operation fails quietly: Size 0, the
// seeks 0, Tell 0xFFFFFFFF, reads give zeros with LastCount 0, writes 0,
// AtEnd 1. Files of 2 GiB and more are not supported (positions are signed
// 32-bit in Seek).
#pragma once

#include "stream/stream.h"

#include <memory>

class Win32Stream final : public Stream {
public:
    Win32Stream() = default;
    ~Win32Stream() override;

    const char* TypeName() override;
    uint32_t Open(const char* name, const char* mode, uint32_t flags) override;
    uint32_t Close() override;
    uint32_t Size() override;
    uint32_t AtEnd() override;
    uint32_t Tell() override;
    uint32_t LastCount() override;
    const char* FileName() override;
    void Flush() override;
    uint32_t SeekEdge(uint32_t toStart) override;
    uint32_t Seek(int32_t pos) override;
    uint32_t Skip(int32_t delta) override;
    uint32_t Truncate() override;

    uint8_t ReadU8(uint32_t advance) override;
    uint16_t ReadU16(uint32_t advance) override;
    uint32_t ReadU32(uint32_t advance) override;
    // Reads until a NUL is stored, `capacity` bytes are consumed or the data
    // ends, then puts a NUL over the last byte consumed: at most capacity - 1
    // characters, always terminated (with nothing consumed the NUL goes to
    // buffer[0]; capacity 0 leaves the buffer alone). Result: bytes consumed.
    uint32_t ReadString(char* buffer, uint32_t capacity, uint32_t advance) override;
    uint32_t ReadBytes(void* buffer, uint32_t count, uint32_t advance) override;
    uint32_t WriteU8(uint8_t value, uint32_t advance) override;
    uint32_t WriteU16(uint16_t value, uint32_t advance) override;
    uint32_t WriteU32(uint32_t value, uint32_t advance) override;
    // Writes the string and its NUL.
    uint32_t WriteString(const char* string, uint32_t advance) override;
    uint32_t WriteBytes(const void* buffer, uint32_t count, uint32_t advance) override;

    // A positioned form whose Seek to `pos` fails moves nothing.
    uint8_t ReadU8At(uint32_t pos, uint32_t advance) override;
    uint16_t ReadU16At(uint32_t pos, uint32_t advance) override;
    uint32_t ReadU32At(uint32_t pos, uint32_t advance) override;
    uint32_t ReadStringAt(char* buffer, uint32_t capacity, uint32_t pos, uint32_t advance) override;
    uint32_t ReadBytesAt(void* buffer, uint32_t count, uint32_t pos, uint32_t advance) override;
    uint32_t WriteU8At(uint8_t value, uint32_t pos, uint32_t advance) override;
    uint32_t WriteU16At(uint16_t value, uint32_t pos, uint32_t advance) override;
    uint32_t WriteU32At(uint32_t value, uint32_t pos, uint32_t advance) override;
    uint32_t WriteStringAt(const char* string, uint32_t pos, uint32_t advance) override;
    uint32_t WriteBytesAt(const void* buffer, uint32_t count, uint32_t pos, uint32_t advance) override;

    // Fails with 0, changing nothing, when fewer than `count` bytes follow
    // the position. Leaves the position where the cut was made.
    uint32_t Cut(uint32_t count, void* buffer) override;
    // Cut at `pos`; with advance zero the position returns to where it was,
    // otherwise it stays at `pos`.
    uint32_t CutAt(uint32_t pos, uint32_t count, void* buffer, uint32_t advance) override;
    // Inserting past the end leaves a gap of zeros, as a write there would.
    uint32_t Insert(uint32_t count, const void* buffer, uint32_t advance) override;
    // Insert at `pos`, which leaves the position at `pos`; with advance zero
    // it then returns to where it was before the call.
    uint32_t InsertAt(uint32_t pos, uint32_t count, const void* buffer, uint32_t advance) override;

private:
    // The system calls, looping over short transfers; they set lastCount.
    uint32_t ReadRaw(void* buffer, uint32_t count);
    uint32_t WriteRaw(const void* buffer, uint32_t count);
    bool SeekTo(uint32_t pos) { return Seek(static_cast<int32_t>(pos)) != 0; }

    // Runs `transfer` under the advance rule: with advance zero the position
    // is noted first and restored afterwards.
    template <typename Transfer>
    auto Keeping(uint32_t advance, Transfer transfer);
    // The positioned form of the same: moves to `pos` first; `failed` is the
    // result when that move does not succeed.
    template <typename Transfer, typename Result>
    Result At(uint32_t pos, uint32_t advance, Result failed, Transfer transfer);

    uint32_t lastCount = 0;
    int file = -1; // -1 while no file is open (0 is a valid descriptor)
    std::unique_ptr<char[]> fileName;
};
