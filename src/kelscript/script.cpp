/*
 * Turns the bytes of a compiled script into a Script that owns copies of its header, code and
 * data, and checks the data references of the instruction being run. Load and LoadBytes both lead
 * to FromBytes, which checks the ranges, reserves the blocks and only then copies code and data.
 * The accessors then hand out pointers into those blocks, so nothing they return may outlive the
 * Script. BeginInstruction has to come before an instruction's checks, because Fail takes the
 * offset and opcode it reports from there.
 */
#include "kelscript/script.h"

#include "kel/engine_shell.h"
#include "kel/resource_faults.h"

#include <cstring>
#include <limits>

namespace kelscript {
namespace {

// Builds the word byte by byte, so the address needs no alignment and the host's byte order plays
// no part: 2C 01 00 00 gives 300. The caller makes sure that four bytes are there.
uint32_t ReadWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::string Quoted(const std::string& path)
{
    return "Bad script \"" + path + "\": ";
}

} // namespace

// Gives an empty Block when the size does not fit size_t or calloc fails; FromBytes tests for that
// before it copies.
Script::Block Script::Reserve(uint64_t size)
{
    // calloc: zero-filled, and a large reservation that is never touched costs
    // no memory. One byte at least, so every block has an address.
    if (size > std::numeric_limits<size_t>::max()) return Block();
    return Block(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : static_cast<size_t>(size), 1)));
}

std::unique_ptr<Script> Script::Load(const char* path)
{
    const std::string name = path != nullptr ? path : "";
    HeldResource resource(name.c_str());
    if (!resource.Held()) ReportUnheldResource(ResourceKind::Script, resource);
    // The resource goes along so that a fault report can give it back first. On success the Script
    // has its own copies and no longer needs these bytes.
    return FromBytes(name.c_str(), resource.Bytes(), resource.Size(), &resource);
}

std::unique_ptr<Script> Script::LoadBytes(const char* name, const uint8_t* file, uint32_t fileSize)
{
    return FromBytes(name, file, fileSize, nullptr);
}

std::unique_ptr<Script> Script::FromBytes(const char* path, const uint8_t* file, uint32_t fileSize,
                                          HeldResource* resource)
{
    std::unique_ptr<Script> script(new Script());
    script->path_ = path != nullptr ? path : "";
    // Points into path_, which holds because path_ is not changed after this and a Script can be
    // neither copied nor moved.
    script->place_.script = script->path_.c_str();
    const std::string& name = script->path_;

    // Every check is made before anything is copied; a held resource goes
    // back to the library before the report.
    auto fail = [&](const std::string& what) {
        if (resource != nullptr) ReportBadResource(ResourceKind::Script, *resource, what.c_str());
        ReportBadResource(ResourceKind::Script, name.c_str(), what.c_str());
    };
    // The header reads and the subtraction for body below both rely on a file of at least this
    // size.
    if (fileSize < kScriptHeaderSize) {
        fail("file of " + std::to_string(fileSize) + " bytes is shorter than its " + std::to_string(kScriptHeaderSize) +
             "-byte header");
    }
    std::memcpy(script->header_.data(), file, kScriptHeaderSize);
    const uint32_t codeSize = ReadWord(file + kHeaderCodeSize);
    const uint32_t dataSize = ReadWord(file + kHeaderDataSize);
    const uint32_t dataExtra = ReadWord(file + kHeaderDataExtra);
    const uint32_t workSize = ReadWord(file + kHeaderWorkSize);
    const uint32_t codeOffset = ReadWord(file + kHeaderCodeOffset);
    const uint32_t dataOffset = ReadWord(file + kHeaderDataOffset);

    const uint64_t body = fileSize - kScriptHeaderSize;
    auto checkRange = [&](const char* what, uint32_t offset, uint32_t size) {
        // The sum is taken in 64 bits, so a huge offset cannot wrap back into range. In a 100-byte
        // file body is 64: offset 40 with 24 bytes just fits, with 25 it fails.
        if (static_cast<uint64_t>(offset) + size > body) {
            fail(std::string(what) + " of " + std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                 " after the header lies outside the file of " + std::to_string(fileSize) + " bytes");
        }
    };
    checkRange("code", codeOffset, codeSize);
    checkRange("data", dataOffset, dataSize);
    const uint64_t dataBlock = static_cast<uint64_t>(dataSize) + dataExtra;
    if (dataBlock > std::numeric_limits<uint32_t>::max()) {
        fail("data block of " + std::to_string(dataSize) + " + " + std::to_string(dataExtra) +
             " bytes does not fit 32-bit data offsets");
    }

    script->codeSize_ = codeSize;
    // Counts the extra bytes too, so references into the zero-filled tail pass the later checks.
    script->dataSize_ = static_cast<uint32_t>(dataBlock);
    script->workSize_ = workSize;
    script->code_ = Reserve(codeSize);
    script->data_ = Reserve(dataBlock);
    script->work_ = Reserve(workSize);
    if (!script->code_ || !script->data_ || !script->work_) {
        fail("cannot reserve its blocks of " + std::to_string(codeSize) + ", " + std::to_string(dataBlock) + " and " +
             std::to_string(workSize) + " bytes");
    }
    std::memcpy(script->code_.get(), file + kScriptHeaderSize + codeOffset, codeSize);
    // Copies the stored bytes only; the dataExtra bytes behind them keep the zeros from Reserve.
    std::memcpy(script->data_.get(), file + kScriptHeaderSize + dataOffset, dataSize);
    return script;
}

void Script::Fail(const std::string& what) const
{
    FatalErrorWithoutPlace(Quoted(path_) + "instruction at offset " + std::to_string(instructionOffset_) + " (opcode " +
                           std::to_string(instructionOpcode_) + ") " + what);
}

void Script::FailFile(const std::string& what) const
{
    FatalErrorWithoutPlace(Quoted(path_) + what);
}

uint32_t Script::CodeWord(uint32_t at) const
{
    return ReadWord(code_.get() + at);
}

const char* Script::String(uint32_t offset) const
{
    // The very end is refused here, unlike in Record, since even an empty string needs one byte
    // for its NUL.
    if (offset >= dataSize_) {
        Fail("names data offset " + std::to_string(offset) + " outside the data block of " + std::to_string(dataSize_) +
             " bytes");
    }
    const char* text = reinterpret_cast<const char*>(data_.get() + offset);
    if (std::memchr(text, 0, dataSize_ - offset) == nullptr) {
        Fail("names a string at data offset " + std::to_string(offset) +
             " that does not end inside the data block of " + std::to_string(dataSize_) + " bytes");
    }
    return text;
}

MessageArgs Script::Record(uint32_t offset) const
{
    if (offset > dataSize_) {
        Fail("names data offset " + std::to_string(offset) + " outside the data block of " + std::to_string(dataSize_) +
             " bytes");
    }
    // The size is all that remains of the block, not the record's own length, which is unknown
    // here; at the very end it is 0.
    return MessageArgs{data_.get() + offset, dataSize_ - offset};
}

void Script::CheckRecords(int32_t count, int32_t offset, int32_t stride) const
{
    if (count <= 0) return;
    // In 64 bits nothing overflows: |offset + i * stride| < 2^63.
    const int64_t size = dataSize_;
    const int64_t first = offset;
    // Starts change in one direction only, so if the first and the last lie inside, those between
    // do too. Only starts are checked, not record lengths.
    const int64_t last = first + static_cast<int64_t>(count - 1) * stride;
    int64_t bad = -1;
    if (first < 0 || first > size) {
        bad = 0;
    } else if (last < 0 || last > size) {
        // The records run monotonically, so the first one out lies just past
        // the edge they cross.
        bad = stride > 0 ? (size - first) / stride + 1 : first / -static_cast<int64_t>(stride) + 1;
    }
    if (bad < 0) return;
    Fail("names record " + std::to_string(bad) + " of " + std::to_string(count) + " at data offset " +
         std::to_string(first + bad * stride) + " outside the data block of " + std::to_string(dataSize_) + " bytes");
}

MessageArgs Script::RecordAt(int32_t offset, int32_t stride, int32_t i) const
{
    // Relies on CheckRecords having passed the array and on i lying below its count; otherwise the
    // cast could wrap. Offset 16, stride 12 and i = 2 give 40.
    const auto at = static_cast<uint32_t>(static_cast<int64_t>(offset) + static_cast<int64_t>(i) * stride);
    return MessageArgs{data_.get() + at, dataSize_ - at};
}

} // namespace kelscript
