/*
 * Turns the raw bytes of an archive into checked directory records. A caller fills an
 * ArchiveHeader with ReadArchiveHeader and passes it to ReadArchiveDirectory, which parses one
 * record at a time, checks the used ones against the stream's size and reports each outcome
 * through the listener. No state is kept between calls. The name comparison stands apart from that
 * path and touches no stream.
 */
#include "rpk/archive_format.h"

#include "rpk/lzhuf.h"
#include "stream/stream.h"

#include <cstring>
#include <unordered_set>

uint32_t GetU32LE(const uint8_t* bytes)
{
    // Each byte is widened before its shift: a plain uint8_t would promote to signed int, and a
    // top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutU32LE(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

namespace {

unsigned char Fold(unsigned char c)
{
    // Plain ASCII folding, independent of the locale; bytes from 0x80 up pass unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

int CompareResourceNames(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        unsigned char cx = Fold(*x);
        unsigned char cy = Fold(*y);
        if (cx != cy) {
            return cx < cy ? -1 : 1;
        }
        // The bytes are equal here, so a zero ends both names. A prefix has already returned
        // above: for "ab" and "ABC" the third step compares 0 with 'c' and gives -1.
        if (cx == 0) {
            return 0;
        }
    }
}

const char* ArchiveFaultText(ArchiveFault fault)
{
    switch (fault) {
    case ArchiveFault::NameLength:
        return "name length is 0 or above 1024";
    case ArchiveFault::NameOutside:
        return "name lies outside the file";
    case ArchiveFault::NameUnterminated:
        return "name has no terminating NUL";
    case ArchiveFault::DataOutside:
        return "data lies outside the file";
    case ArchiveFault::SizeUnreachable:
        return "packed size larger than its stored bytes can hold";
    case ArchiveFault::RecordOutside:
        return "record lies outside the file";
    case ArchiveFault::ChainLoop:
        return "record chain loops";
    }
    return "corrupt";
}

bool ReadArchiveHeader(Stream& stream, ArchiveHeader& header)
{
    uint8_t bytes[kArchiveHeaderSize];
    if (stream.ReadBytesAt(bytes, kArchiveHeaderSize, 0, 1) != kArchiveHeaderSize) {
        return false;
    }
    // Assigned only after a full read, so a false result leaves the caller's header untouched.
    header.firstEntry = GetU32LE(bytes + 8);
    header.usedCount = GetU32LE(bytes + 12);
    return true;
}

namespace {

// [offset, offset + length) inside a file of fileSize bytes, without overflow.
bool Inside(uint64_t offset, uint64_t length, uint64_t fileSize)
{
    // The subtraction runs only once offset <= fileSize holds, so it cannot wrap. With a 100-byte
    // file, offset 90 and length 20 fail because only 10 bytes remain; offset 100 with length 0
    // passes.
    return offset <= fileSize && length <= fileSize - offset;
}

EntryRecord ParseRecord(const uint8_t* bytes)
{
    EntryRecord record;
    record.used = GetU32LE(bytes + 0);
    record.flags = GetU32LE(bytes + 8);
    record.nameOffset = GetU32LE(bytes + 12);
    record.nameLength = GetU32LE(bytes + 16);
    record.dataOffset = GetU32LE(bytes + 20);
    record.storedSize = GetU32LE(bytes + 24);
    record.size = GetU32LE(bytes + 28);
    record.nextEntry = GetU32LE(bytes + 36);
    return record;
}

// The reason a used record cannot be served, or nothing when it can. The
// name is read into `name` (kMaxEntryNameLength bytes).
bool CheckRecord(Stream& stream, const EntryRecord& record, uint32_t fileSize, char* name, ArchiveFault& fault)
{
    if (record.nameLength == 0 || record.nameLength > kMaxEntryNameLength) {
        fault = ArchiveFault::NameLength;
        return false;
    }
    if (!Inside(record.nameOffset, record.nameLength, fileSize)) {
        fault = ArchiveFault::NameOutside;
        return false;
    }
    uint32_t got = stream.ReadBytesAt(name, record.nameLength, record.nameOffset, 0);
    // The count is tested first because `name` still holds bytes of earlier records, where memchr
    // could find a stale NUL after a short read.
    if (got != record.nameLength || std::memchr(name, 0, record.nameLength) == nullptr) {
        fault = ArchiveFault::NameUnterminated;
        return false;
    }
    // A plain entry is read as `size` bytes at dataOffset; a packed one as
    // its storedSize bytes, decoded into `size` bytes.
    uint32_t onDisk = record.Packed() ? record.storedSize : record.size;
    if (!Inside(record.dataOffset, onDisk, fileSize)) {
        fault = ArchiveFault::DataOutside;
        return false;
    }
    // For example, 10 stored bytes allow at most (10 - 4) * 48 + 60 = 348 bytes, so a size of 349
    // is refused.
    if (record.Packed() && record.size > LzhufMaxUnpackedSize(record.storedSize)) {
        fault = ArchiveFault::SizeUnreachable;
        return false;
    }
    return true;
}

} // namespace

void ReadArchiveDirectory(Stream& stream, const ArchiveHeader& header, const ArchiveListener& listener)
{
    const uint32_t fileSize = stream.Size();
    // Holds the offsets of unused records too: they do not advance usedSeen, so a loop made only
    // of them would otherwise never end.
    std::unordered_set<uint32_t> visited;
    char name[kMaxEntryNameLength];
    uint32_t offset = header.firstEntry;
    uint32_t usedSeen = 0;

    auto report = [&](uint32_t at, ArchiveFault fault) {
        if (listener.fault) {
            listener.fault(at, fault);
        }
    };

    while (usedSeen < header.usedCount) {
        if (!visited.insert(offset).second) {
            report(offset, ArchiveFault::ChainLoop);
            return;
        }
        uint8_t bytes[kEntryRecordSize];
        if (!Inside(offset, kEntryRecordSize, fileSize) ||
            stream.ReadBytesAt(bytes, kEntryRecordSize, offset, 1) != kEntryRecordSize) {
            report(offset, ArchiveFault::RecordOutside);
            return;
        }
        const EntryRecord record = ParseRecord(bytes);
        if (record.used != 0) {
            // Counted before the check, so a rejected record still uses up one of usedCount.
            ++usedSeen;
            ArchiveFault fault{};
            if (CheckRecord(stream, record, fileSize, name, fault)) {
                if (listener.entry) {
                    // `name` points into the buffer that the next used record overwrites; a
                    // listener that keeps the name must copy it.
                    listener.entry(record, name);
                }
            } else {
                report(offset, fault);
            }
        }
        if (record.nextEntry == 0) {
            return;
        }
        offset = record.nextEntry;
    }
}
