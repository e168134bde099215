// Builds archives: the header, the entry records chained in the order given,
// then the names, then the data. Packing uses the library's own LZHUF
// encoder, so what is written here is what GetRes decodes.
//
// The header words the reader does not look at are written as zeros.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ArchiveInput {
    std::string name;
    std::vector<uint8_t> bytes;
};

// LZHUF-packs `bytes` with LZHuffData: the 4-byte length header, then the code.
std::vector<uint8_t> PackLzhuf(const std::vector<uint8_t>& bytes);

// Which entries are LZHUF-packed (flags bit 0): none, every one, or those
// whose packed form is smaller than their bytes (images and other already
// compressed data gain nothing and would only decode slower).
enum class ArchivePacking { None, Every, WhereSmaller };

// Whether an entry of `plain` bytes that packs to `packed` bytes is packed
// under WhereSmaller with `leastGainPercent`: the packed form must be
// smaller, and smaller by at least that percentage of the plain bytes (0:
// any gain at all). Unpacking costs far more time than reading the bytes
// it saves, so an entry that barely shrinks is better left plain.
bool WorthPacking(uint64_t plain, uint64_t packed, uint32_t leastGainPercent);

// The whole archive as bytes, or nothing when it would not fit the format's
// 32-bit offsets. `leastGainPercent` (below 100) applies to WhereSmaller.
std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<ArchiveInput>& inputs, ArchivePacking packing,
                                                 uint32_t leastGainPercent = 0);

// `pack` packs every entry.
inline std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<ArchiveInput>& inputs, bool pack)
{
    return BuildArchive(inputs, pack ? ArchivePacking::Every : ArchivePacking::None);
}

// Offset of the i-th entry record in an archive made by BuildArchive.
uint32_t RecordOffset(size_t index);
