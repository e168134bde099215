// script.h: a compiled script loaded for running, and the checks that keep
// its instructions inside their blocks.
//
// LoadScript reads the file through GetRes, checks that the 36-byte header
// fits the file and that the code and data ranges it gives (offsets counted
// from the end of the header) lie inside the file, copies the header, the
// code and the data into blocks of their own, zero-fills the dataExtra bytes
// after the data and the work block, and gives the resource back at once.
// Every failure ends the program through FatalError: a missing file with
// "Error opening script file PATH", a broken one with a message that starts
// `Bad script "PATH": ` and says what is wrong.
//
// The Script owns its blocks and lives only while it runs (interpreter in
// kelscript.cpp). The accessors below check an instruction's words and data
// references against the blocks; on failure they report through Fail, which
// names the instruction by its code offset and opcode.
//
// Thread rules: a Script is used by the one thread that runs it.
#pragma once

#include "kel/objects/message_args.h"
#include "kel/script_place.h"
#include "kelscript/opcode_table.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

class HeldResource;

namespace kelscript {

class Script {
public:
    // Loads `path`; fatal when missing or broken.
    static std::unique_ptr<Script> Load(const char* path);
    // The same checks on a compiled script held in memory (copied; the
    // bytes may go after the call), reported under `name`.
    static std::unique_ptr<Script> LoadBytes(const char* name, const uint8_t* bytes, uint32_t size);

    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    const std::string& Path() const { return path_; }
    const std::array<uint8_t, kScriptHeaderSize>& Header() const { return header_; }
    uint32_t CodeSize() const { return codeSize_; }
    uint32_t DataSize() const { return dataSize_; }
    uint32_t WorkSize() const { return workSize_; }
    const uint8_t* Code() const { return code_.get(); }
    const uint8_t* Data() const { return data_.get(); }

    // ---- the instruction being run ----

    // Sets the instruction that the checks and reports below speak of.
    void BeginInstruction(uint32_t offset, uint16_t opcode)
    {
        instructionOffset_ = offset;
        instructionOpcode_ = opcode;
        place_.offset = offset;
    }
    // The running instruction as FatalError names it: the script's name and
    // the offset BeginInstruction gave.
    const ScriptPlace* Place() const { return &place_; }
    // Ends the program with `Bad script "PATH": instruction at offset O
    // (opcode N) WHAT`.
    [[noreturn]] void Fail(const std::string& what) const;
    // Ends the program with `Bad script "PATH": WHAT`.
    [[noreturn]] void FailFile(const std::string& what) const;

    // The little-endian word at code offset `at`; the caller has checked
    // that it lies inside the code.
    uint32_t CodeWord(uint32_t at) const;

    // The NUL-terminated string at data offset `offset`; fatal when the
    // offset or the string's end lies outside the data block.
    const char* String(uint32_t offset) const;
    // The argument words from data offset `offset` to the end of the block;
    // fatal when the offset lies beyond the block (its very end is an empty
    // record).
    MessageArgs Record(uint32_t offset) const;
    // Opcode 0: `count` records from `offset`, `stride` bytes apart; fatal
    // when any of them starts outside the block. A count of 0 or less names
    // none.
    void CheckRecords(int32_t count, int32_t offset, int32_t stride) const;
    // Record i of such an array, already checked.
    MessageArgs RecordAt(int32_t offset, int32_t stride, int32_t i) const;

private:
    // `resource`: the library's resource the bytes belong to, given back
    // before a fault is reported (null for bytes of the caller's).
    static std::unique_ptr<Script> FromBytes(const char* name, const uint8_t* bytes, uint32_t size,
                                             HeldResource* resource);

    struct FreeDeleter {
        void operator()(uint8_t* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<uint8_t, FreeDeleter>;

    Script() = default;
    static Block Reserve(uint64_t size);

    std::array<uint8_t, kScriptHeaderSize> header_{};
    std::string path_;
    uint32_t codeSize_ = 0;
    uint32_t dataSize_ = 0; // the whole data block: stored bytes and dataExtra
    uint32_t workSize_ = 0;
    Block code_;
    Block data_;
    Block work_;
    uint32_t instructionOffset_ = 0;
    uint16_t instructionOpcode_ = 0;
    ScriptPlace place_;
};

} // namespace kelscript
