/*
 * Lays out a whole archive image in memory. BuildArchive first settles the stored form of each
 * entry, since data offsets depend on the stored sizes, then adds up the total and writes names,
 * records and data into one buffer. PackLzhuf supplies the packed candidate, and WorthPacking
 * decides between it and the plain bytes when packing is WhereSmaller.
 */
#include "archive_writer.h"

#include "rpk/archive_format.h"
#include "rpk/rpk.h"

#include <algorithm>

std::vector<uint8_t> PackLzhuf(const std::vector<uint8_t>& bytes)
{
    // Random data grows by a few percent; start there and take the size the
    // encoder reports when that was not enough.
    std::vector<uint8_t> input(bytes);
    uint32_t capacity = static_cast<uint32_t>(bytes.size() + bytes.size() / 8 + 64);
    for (;;) {
        std::vector<uint8_t> out(capacity);
        LzBuffer in{input.data(), 0, static_cast<uint32_t>(input.size()), 0, nullptr};
        LzBuffer code{out.data(), 0, capacity, 0, nullptr};
        uint32_t length = 0;
        int failed = LZHuffData(&in, &code, &length, 1);
        if (!failed && length <= capacity) {
            out.resize(length);
            return out;
        }
        // Each retry encodes again from the start with fresh buffers. At least doubling ensures
        // growth whatever length was reported: 1000 bytes start at 1189, then get 2378 or more.
        capacity = std::max(length + 8, capacity * 2);
    }
}

uint32_t RecordOffset(size_t index)
{
    return static_cast<uint32_t>(kArchiveHeaderSize + kEntryRecordSize * index);
}

bool WorthPacking(uint64_t plain, uint64_t packed, uint32_t leastGainPercent)
{
    // The first test keeps the unsigned subtraction from wrapping and leaves empty entries plain.
    // Multiplying avoids rounding: at 10 %, 1000 bytes packed to 900 pass (10000 >= 10000), but
    // 901 fail (9900).
    return packed < plain && (plain - packed) * 100 >= uint64_t{leastGainPercent} * plain;
}

std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<ArchiveInput>& inputs, ArchivePacking packing,
                                                 uint32_t leastGainPercent)
{
    std::vector<std::vector<uint8_t>> stored;
    std::vector<bool> packed;
    stored.reserve(inputs.size());
    for (const ArchiveInput& input : inputs) {
        if (packing == ArchivePacking::None) {
            stored.push_back(input.bytes);
            packed.push_back(false);
            continue;
        }
        std::vector<uint8_t> code = PackLzhuf(input.bytes);
        bool keep = packing == ArchivePacking::Every || WorthPacking(input.bytes.size(), code.size(), leastGainPercent);
        stored.push_back(keep ? std::move(code) : input.bytes);
        packed.push_back(keep);
    }
    uint64_t total = RecordOffset(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        total += inputs[i].name.size() + 1 + stored[i].size();
    }
    // Checked in 64 bits before the 32-bit cursor and size casts below rely on it.
    if (total > UINT32_MAX) {
        return std::nullopt; // offsets are 32-bit
    }

    // Zero-filled, so the byte after each name is already its terminator and words not set below
    // read as zero.
    std::vector<uint8_t> image(static_cast<size_t>(total));
    PutU32LE(&image[8], inputs.empty() ? 0 : RecordOffset(0));
    PutU32LE(&image[12], static_cast<uint32_t>(inputs.size()));
    // Runs on from the names into the data, so both loops must advance it exactly as the total was
    // summed.
    uint32_t cursor = RecordOffset(inputs.size());
    std::vector<uint32_t> nameOffsets;
    for (const ArchiveInput& input : inputs) {
        nameOffsets.push_back(cursor);
        std::copy(input.name.begin(), input.name.end(), image.begin() + cursor);
        cursor += static_cast<uint32_t>(input.name.size() + 1);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        uint8_t* record = &image[RecordOffset(i)];
        PutU32LE(record + 0, 1);
        PutU32LE(record + 8, packed[i] ? kEntryFlagPacked : 0);
        PutU32LE(record + 12, nameOffsets[i]);
        PutU32LE(record + 16, static_cast<uint32_t>(inputs[i].name.size() + 1));
        PutU32LE(record + 20, cursor);
        PutU32LE(record + 24, static_cast<uint32_t>(stored[i].size()));
        PutU32LE(record + 28, static_cast<uint32_t>(inputs[i].bytes.size()));
        // Links to the next record; zero ends the chain at the last one.
        PutU32LE(record + 36, i + 1 < inputs.size() ? RecordOffset(i + 1) : 0);
        std::copy(stored[i].begin(), stored[i].end(), image.begin() + cursor);
        cursor += static_cast<uint32_t>(stored[i].size());
    }
    return image;
}
