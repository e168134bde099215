// The file stream over a POSIX descriptor.
#include "stream/win32_stream.h"

#include "stream/windows_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

// Same value as kStreamNoPosition in the handle layer, which compares Tell's result with it; the
// two must stay equal.
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
// Size of the stack buffer through which Cut and Insert move a file's tail.
constexpr uint32_t kChunkSize = 512;

constexpr uint32_t kFlagUnbuffered = 1;
constexpr uint32_t kFlagRandomAccess = 2;
constexpr uint32_t kFlagSequentialScan = 4;

// Offset 0 with length 0 makes each hint cover the whole file. The flags are tested separately, so
// several hints can be given for one descriptor.
void AdviseKernel(int file, uint32_t flags)
{
    // Advice only: a kernel that ignores it changes nothing observable.
    if (flags & kFlagUnbuffered) {
        posix_fadvise(file, 0, 0, POSIX_FADV_NOREUSE);
    }
    if (flags & kFlagSequentialScan) {
        posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    if (flags & kFlagRandomAccess) {
        posix_fadvise(file, 0, 0, POSIX_FADV_RANDOM);
    }
}

} // namespace

// Close sets the descriptor to -1, so a stream closed earlier is not closed a second time here.
Win32Stream::~Win32Stream()
{
    if (file >= 0) {
        close(file);
    }
}

// Runs a transfer at the current position and, when advance is zero, goes back to where it began.
// The position has to be taken before the transfer, and the result is held while seeking back.
template <typename Transfer>
auto Win32Stream::Keeping(uint32_t advance, Transfer transfer)
{
    const uint32_t mark = advance ? 0 : Tell();
    auto result = transfer();
    if (!advance) {
        SeekTo(mark);
    }
    return result;
}

// Seeks to pos, runs the transfer and, when advance is zero, returns to the position held before
// the seek. Transfers passed in should leave the position alone afterwards (their own advance is
// 1), since the return is handled here. `failed` is the answer when the seek does not succeed, and
// also fixes the result type.
template <typename Transfer, typename Result>
Result Win32Stream::At(uint32_t pos, uint32_t advance, Result failed, Transfer transfer)
{
    const uint32_t mark = advance ? 0 : Tell();
    if (!SeekTo(pos)) {
        // Reading or writing wherever the stream happens to be would move
        // the wrong bytes.
        lastCount = 0;
        return failed;
    }
    Result result = transfer();
    if (!advance) {
        SeekTo(mark);
    }
    return result;
}

// Repeats read until count bytes have arrived, because one call may deliver fewer. It stops at end
// of file or on an error, and the bytes received until then are still counted in the result and in
// lastCount. A closed stream gives 0.
uint32_t Win32Stream::ReadRaw(void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (file >= 0 && done < count) {
        const ssize_t got = read(file, static_cast<uint8_t*>(buffer) + done, count - done);
        // A signal interrupted the call before any byte was moved, so the same request is simply
        // repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    lastCount = done;
    return done;
}

// Counterpart of ReadRaw: continues after partial writes, and a result below count means that an
// error or a zero-byte write ended it.
uint32_t Win32Stream::WriteRaw(const void* buffer, uint32_t count)
{
    uint32_t done = 0;
    while (file >= 0 && done < count) {
        const ssize_t put = write(file, static_cast<const uint8_t*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        done += static_cast<uint32_t>(put);
    }
    lastCount = done;
    return done;
}

const char* Win32Stream::TypeName()
{
    return "WIN32";
}

// Refuses to open over a file that is already open, so Close must come first. The mode letters are
// looked for in the order r, w, a, and the first one found decides; other characters except '+'
// are ignored. The flags only become kernel hints.
uint32_t Win32Stream::Open(const char* name, const char* mode, uint32_t flags)
{
    if (file >= 0 || name == nullptr || mode == nullptr) {
        return 0;
    }
    const bool update = std::strchr(mode, '+') != nullptr;
    // The descriptor is not inherited by programs started with exec, and opening a terminal device
    // does not make it the controlling terminal.
    int how = O_CLOEXEC | O_NOCTTY;
    bool toEnd = false;
    if (std::strchr(mode, 'r') != nullptr) {
        how |= update ? O_RDWR : O_RDONLY;
    } else if (std::strchr(mode, 'w') != nullptr) {
        how |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    } else if (std::strchr(mode, 'a') != nullptr) {
        // O_APPEND is not used: the position merely starts at the end, so a later Seek lets writes
        // replace existing bytes.
        how |= (update ? O_RDWR : O_WRONLY) | O_CREAT;
        toEnd = true;
    } else {
        return 0;
    }

    const std::string path = ResolveWindowsPath(name);
    int opened;
    do {
        // 0666 applies only to a newly created file and is reduced by the process umask.
        opened = open(path.c_str(), how, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        return 0;
    }
    // POSIX opens folders for reading; Windows does not open them as files.
    struct stat info;
    if (fstat(opened, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(opened);
        return 0;
    }
    // Something that cannot seek, such as a pipe, is refused in append mode.
    if (toEnd && lseek(opened, 0, SEEK_END) < 0) {
        close(opened);
        return 0;
    }
    AdviseKernel(opened, flags);
    file = opened;
    lastCount = 0;

    fileName.reset();
    const size_t length = std::strlen(name) + 1;
    fileName.reset(new (std::nothrow) char[length]);
    // The file stays open without its name: result 2 is still a success, and FileName then answers
    // null.
    if (!fileName) {
        return 2;
    }
    std::memcpy(fileName.get(), name, length);
    return 1;
}

// Result 1 needs a clean close; 0 means nothing was open or close reported an error. In both cases
// the stream can be opened again afterwards.
uint32_t Win32Stream::Close()
{
    if (file < 0) {
        return 0;
    }
    // The descriptor is released even when close reports an error, so it is
    // forgotten either way: closing it again could hit a reused number.
    const int result = close(file);
    file = -1;
    fileName.reset();
    return result == 0 ? 1 : 0;
}

uint32_t Win32Stream::Size()
{
    struct stat info;
    // Zero stands for an empty file, a closed stream, a failed query and a size beyond 32 bits
    // alike.
    if (file < 0 || fstat(file, &info) != 0 || info.st_size < 0 || info.st_size > INT64_C(0xFFFFFFFF)) {
        return 0;
    }
    return static_cast<uint32_t>(info.st_size);
}

uint32_t Win32Stream::AtEnd()
{
    // A closed stream counts as ended, so a loop that runs until AtEnd stops.
    if (file < 0) {
        return 1;
    }
    return Size() == Tell() ? 1 : 0;
}

uint32_t Win32Stream::Tell()
{
    if (file < 0) {
        return kNoPosition;
    }
    const off_t pos = lseek(file, 0, SEEK_CUR);
    // 0xFFFFFFFF itself is excluded because it is the marker; the highest position that can be
    // reported is 0xFFFFFFFE.
    if (pos < 0 || pos >= static_cast<off_t>(kNoPosition)) {
        return kNoPosition;
    }
    return static_cast<uint32_t>(pos);
}

uint32_t Win32Stream::LastCount()
{
    return lastCount;
}

const char* Win32Stream::FileName()
{
    return fileName.get();
}

void Win32Stream::Flush()
{
    // Writes go straight to the descriptor, so there is no buffer of our own to empty; fsync waits
    // for the kernel to hand its cached data to the device.
    if (file >= 0) {
        fsync(file);
    }
}

uint32_t Win32Stream::SeekEdge(uint32_t toStart)
{
    if (file < 0) {
        return 0;
    }
    return lseek(file, 0, toStart ? SEEK_SET : SEEK_END) >= 0 ? 1 : 0;
}

// The signed parameter limits this call to positions up to 2147483647. A position beyond the end
// of the file is accepted; the file grows only when something is written there.
uint32_t Win32Stream::Seek(int32_t pos)
{
    if (file < 0 || pos < 0) {
        return 0;
    }
    return lseek(file, pos, SEEK_SET) >= 0 ? 1 : 0;
}

uint32_t Win32Stream::Skip(int32_t delta)
{
    if (file < 0) {
        return 0;
    }
    // A step that would land before the start fails in lseek and leaves the position as it was.
    return lseek(file, delta, SEEK_CUR) >= 0 ? 1 : 0;
}

uint32_t Win32Stream::Truncate()
{
    const uint32_t pos = Tell();
    if (pos == kNoPosition) {
        return 0;
    }
    // The position becomes the file's length: bytes after it are dropped, and if it lies beyond
    // the end the file is extended with zeros. The position itself does not move.
    return ftruncate(file, static_cast<off_t>(pos)) == 0 ? 1 : 0;
}

// At the end of the file the result is 0, the same as for a real zero byte; after an advancing
// read, LastCount tells them apart.
uint8_t Win32Stream::ReadU8(uint32_t advance)
{
    return Keeping(advance, [this] {
        uint8_t byte = 0;
        ReadRaw(&byte, 1);
        return byte;
    });
}

uint16_t Win32Stream::ReadU16(uint32_t advance)
{
    return Keeping(advance, [this] {
        uint8_t bytes[2] = {0, 0};
        ReadRaw(bytes, 2);
        // Low byte first, whatever the host's byte order: 34 12 gives 0x1234. If only the 34 could
        // be read, the preset zero makes it 0x0034.
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    });
}

uint32_t Win32Stream::ReadU32(uint32_t advance)
{
    return Keeping(advance, [this] {
        uint8_t bytes[4] = {0, 0, 0, 0};
        ReadRaw(bytes, 4);
        // The bytes are widened to unsigned before shifting, since a high byte of 0x80 or more
        // shifted by 24 would not fit in an int.
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    });
}

// Reads byte by byte so that the position stops right behind the terminator. The result counts the
// consumed bytes, terminator included. A null buffer consumes nothing.
uint32_t Win32Stream::ReadString(char* buffer, uint32_t capacity, uint32_t advance)
{
    return Keeping(advance, [this, buffer, capacity] {
        uint32_t consumed = 0;
        if (buffer != nullptr) {
            while (consumed < capacity) {
                char c = 0;
                if (ReadRaw(&c, 1) != 1) {
                    break;
                }
                buffer[consumed++] = c;
                if (c == '\0') {
                    break;
                }
            }
            if (consumed > 0) {
                // The last stored byte always becomes the terminator. With capacity 4 over
                // "abcdef", four bytes are consumed, the buffer holds "abc", and the next read
                // starts at 'e'.
                buffer[consumed - 1] = '\0';
            } else if (capacity > 0) {
                buffer[0] = '\0';
            }
        }
        // Each ReadRaw above set lastCount to 0 or 1, so the total has to be stored again.
        lastCount = consumed;
        return consumed;
    });
}

uint32_t Win32Stream::ReadBytes(void* buffer, uint32_t count, uint32_t advance)
{
    return Keeping(advance, [this, buffer, count] { return ReadRaw(buffer, count); });
}

uint32_t Win32Stream::WriteU8(uint8_t value, uint32_t advance)
{
    return Keeping(advance, [this, value] { return WriteRaw(&value, 1); });
}

uint32_t Win32Stream::WriteU16(uint16_t value, uint32_t advance)
{
    return Keeping(advance, [this, value] {
        // Splitting by shifts fixes the order as low byte first on any host, matching ReadU16.
        const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        return WriteRaw(bytes, 2);
    });
}

uint32_t Win32Stream::WriteU32(uint32_t value, uint32_t advance)
{
    return Keeping(advance, [this, value] {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return WriteRaw(bytes, 4);
    });
}

uint32_t Win32Stream::WriteString(const char* string, uint32_t advance)
{
    return Keeping(advance, [this, string] {
        if (string == nullptr) {
            lastCount = 0;
            return uint32_t{0};
        }
        // The terminator is written too, which is what lets ReadString find the end; an empty
        // string therefore takes one byte.
        return WriteRaw(string, static_cast<uint32_t>(std::strlen(string) + 1));
    });
}

uint32_t Win32Stream::WriteBytes(const void* buffer, uint32_t count, uint32_t advance)
{
    return Keeping(advance, [this, buffer, count] { return WriteRaw(buffer, count); });
}

uint8_t Win32Stream::ReadU8At(uint32_t pos, uint32_t advance)
{
    // The inner read must advance: At does the restoring, and a second restore inside would put
    // the position back to pos even when the caller asked to advance.
    return At(pos, advance, uint8_t{0}, [this] { return ReadU8(1); });
}

uint16_t Win32Stream::ReadU16At(uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint16_t{0}, [this] { return ReadU16(1); });
}

uint32_t Win32Stream::ReadU32At(uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [this] { return ReadU32(1); });
}

uint32_t Win32Stream::ReadStringAt(char* buffer, uint32_t capacity, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return ReadString(buffer, capacity, 1); });
}

uint32_t Win32Stream::ReadBytesAt(void* buffer, uint32_t count, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return ReadRaw(buffer, count); });
}

uint32_t Win32Stream::WriteU8At(uint8_t value, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return WriteU8(value, 1); });
}

uint32_t Win32Stream::WriteU16At(uint16_t value, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return WriteU16(value, 1); });
}

uint32_t Win32Stream::WriteU32At(uint32_t value, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return WriteU32(value, 1); });
}

uint32_t Win32Stream::WriteStringAt(const char* string, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return WriteString(string, 1); });
}

uint32_t Win32Stream::WriteBytesAt(const void* buffer, uint32_t count, uint32_t pos, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return WriteRaw(buffer, count); });
}

// Closes the gap by copying the tail down in chunks. In a 10-byte file, cutting 3 at position 2
// moves bytes 5 to 9 onto 2 to 6; the old bytes 7 to 9 remain until Truncate is called at 7. The
// position ends where it began. The file must be open for both reading and writing.
uint32_t Win32Stream::Cut(uint32_t count, void* buffer)
{
    const uint32_t p = Tell();
    const uint32_t size = Size();
    // Without this check the tail length below would wrap around and the
    // move would never end.
    if (p == kNoPosition || p > size || count > size - p) {
        return 0;
    }
    if (buffer != nullptr) {
        if (ReadRaw(buffer, count) != count) {
            return 0;
        }
    } else {
        lastCount = 0;
    }

    const uint32_t tail = size - p - count;
    uint8_t chunk[kChunkSize];
    // Runs from front to back: the target lies below the source, so a chunk overwrites only bytes
    // that were already copied or cut.
    for (uint32_t moved = 0; moved < tail;) {
        const uint32_t c = std::min(kChunkSize, tail - moved);
        if (ReadBytesAt(chunk, c, p + count + moved, 1) != c || WriteBytesAt(chunk, c, p + moved, 1) != c) {
            // A failure here leaves the tail partly moved; nothing is rolled back.
            return 0;
        }
        moved += c;
    }
    return SeekTo(p) ? 1 : 0;
}

uint32_t Win32Stream::CutAt(uint32_t pos, uint32_t count, void* buffer, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return Cut(count, buffer); });
}

// Opens a gap of count bytes by copying the tail up, then fills it. The result is 1 or 0, not a
// byte count, and the file needs both read and write access.
uint32_t Win32Stream::Insert(uint32_t count, const void* buffer, uint32_t advance)
{
    const uint32_t p = Tell();
    if (p == kNoPosition || (buffer == nullptr && count > 0)) {
        return 0;
    }
    const uint32_t size = Size();
    // At or beyond the end there is no tail to move, and the insert is a plain write.
    const uint32_t tail = p < size ? size - p : 0;
    uint8_t chunk[kChunkSize];
    // Runs from back to front, because the target lies above the source and would otherwise
    // overwrite tail bytes not yet read. With size 1000, position 100 and count 50, 512 bytes go
    // from 488 to 538, then 388 from 100 to 150.
    for (uint32_t moved = 0; moved < tail;) {
        const uint32_t c = std::min(kChunkSize, tail - moved);
        const uint32_t from = size - c - moved;
        if (ReadBytesAt(chunk, c, from, 1) != c || WriteBytesAt(chunk, c, from + count, 1) != c) {
            return 0;
        }
        moved += c;
    }
    // Written only after the tail has moved, since these bytes land on its old place. A null
    // buffer with count 0 passes: nothing is written and 0 equals count.
    if (WriteBytesAt(buffer, count, p, 1) != count) {
        return 0;
    }
    if (!advance) {
        SeekTo(p);
    }
    return 1;
}

uint32_t Win32Stream::InsertAt(uint32_t pos, uint32_t count, const void* buffer, uint32_t advance)
{
    return At(pos, advance, uint32_t{0}, [=, this] { return Insert(count, buffer, 0); });
}
