// The archive file format and its checked directory reader.
//
// Layout (all fields unsigned 32-bit little-endian, offsets from the start):
//   header, 24 bytes at 0:  [2] firstEntry, [3] usedCount; the other four
//                           words belong to the writer and are not read;
//   entry record, 40 bytes: [0] used (0 = skipped), [2] flags (bit 0: LZHUF-
//                           packed), [3] nameOffset, [4] nameLength (NUL
//                           included, at most 1024), [5] dataOffset,
//                           [6] storedSize, [7] size (unpacked), [9] nextEntry
//                           (0 = last); words 1 and 8 are not read.
// Packed data starts with the unpacked length, then the LZHUF bit stream.
//
// An archive is outside input. ReadArchiveDirectory follows the chain of
// records once, and leaves out every record whose name or data does not lie
// inside the file; a record that cannot be read ends the chain, and so does a
// record met a second time.
#pragma once

#include <cstdint>
#include <functional>

class Stream;

constexpr uint32_t kArchiveHeaderSize = 24;
constexpr uint32_t kEntryRecordSize = 40;
constexpr uint32_t kMaxEntryNameLength = 1024;
constexpr uint32_t kEntryFlagPacked = 1;

struct ArchiveHeader {
    uint32_t firstEntry = 0;
    uint32_t usedCount = 0;
};

struct EntryRecord {
    uint32_t used = 0;
    uint32_t flags = 0;
    uint32_t nameOffset = 0;
    uint32_t nameLength = 0;
    uint32_t dataOffset = 0;
    uint32_t storedSize = 0;
    uint32_t size = 0;
    uint32_t nextEntry = 0;

    bool Packed() const { return (flags & kEntryFlagPacked) != 0; }
};

// Why a used record was left out, or why the chain ended early.
enum class ArchiveFault {
    NameLength,       // nameLength is 0 or above 1024
    NameOutside,      // the name bytes are not inside the file
    NameUnterminated, // no NUL within nameLength bytes
    DataOutside,      // the stored bytes are not inside the file
    SizeUnreachable,  // a packed size that no stream of storedSize bytes can decode to
    RecordOutside,    // the record itself is not inside the file (ends the chain)
    ChainLoop,        // the chain comes back to a record it has visited (ends it)
};

const char* ArchiveFaultText(ArchiveFault fault);

// Reads the 24-byte header at offset 0. False when fewer than 24 bytes can be read.
bool ReadArchiveHeader(Stream& stream, ArchiveHeader& header);

struct ArchiveListener {
    // A used record that passed every check, with its NUL-terminated name.
    std::function<void(const EntryRecord& record, const char* name)> entry;
    // A record left out, or the end of the chain, at the record's offset.
    std::function<void(uint32_t recordOffset, ArchiveFault fault)> fault;
};

// Walks the records from header.firstEntry until usedCount used records have
// been met or nextEntry is 0. Leaves the stream position unspecified.
void ReadArchiveDirectory(Stream& stream, const ArchiveHeader& header, const ArchiveListener& listener);

// Resource and archive names compare byte by byte as unsigned values after
// folding A-Z to a-z; a name that is a prefix of another comes first.
int CompareResourceNames(const char* a, const char* b);

// Little-endian fields in a byte image (writers and tests build archives so).
uint32_t GetU32LE(const uint8_t* bytes);
void PutU32LE(uint8_t* bytes, uint32_t value);
