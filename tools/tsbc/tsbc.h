// tsbc: the scene-script compiler and decompiler.
//
// Compile turns the text form of a scene script (README.md in this folder
// describes it) into the bytes of a compiled script: the 36-byte header,
// the code (one instruction per command) and the data block (strings and
// message records). Decompile turns any compiled script back into text that
// compiles to exactly the same bytes: scripts that tsbc laid out come back
// as plain commands, other files with an explicit layout section (header
// words, code and data placement, every data byte as a labelled item).
//
// What tsbc writes in the header words the interpreter ignores: offset 0 the
// signature "TSBC", offset 4 the format version 1, offset 32 zero. Compiled
// output has the code at offset 0 of the body and the data right after it,
// no work block and no extra data; the text may set each of these.
//
// Both functions are pure: they keep no state and may run on any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsbc {

inline constexpr uint32_t kSignature = 0x43425354; // "TSBC" as stored
inline constexpr uint32_t kFormatVersion = 1;

struct CompileResult {
    std::vector<uint8_t> bytes;      // the compiled script when errors is empty
    std::vector<std::string> errors; // "FILE:LINE: message", in line order
    bool Ok() const { return errors.empty(); }
};

struct SyncTable;

// Every error of the text is reported, not only the first. `syncTable` is
// the music's events that Sync lines place keys on (sync_lines.h); without
// one a Sync line is an error.
CompileResult Compile(std::string_view text, std::string_view fileName, const SyncTable* syncTable = nullptr);

struct DecompileResult {
    std::string text;  // the script's text when error is empty
    std::string error; // why the bytes are not a script
    bool Ok() const { return error.empty(); }
};

// Accepts every file that holds the 36-byte header and whose code and data
// ranges lie inside it; unknown opcodes and unusual argument counts come
// back as raw instructions.
DecompileResult Decompile(std::span<const uint8_t> bytes);

} // namespace tsbc
