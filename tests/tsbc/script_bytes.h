// Compiled scripts taken apart, and hand-made ones put together, for the
// tsbc tests: header words, instructions and the data block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsbc_test {

using Bytes = std::vector<uint8_t>;

inline uint32_t U32(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

inline void Put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Instruction {
    uint16_t opcode;
    std::vector<uint32_t> words;
    bool operator==(const Instruction&) const = default;
};

// An instruction's bytes, with any argCount.
inline Bytes Encode(const Instruction& instr, int argCount = -1)
{
    Bytes out = {static_cast<uint8_t>(instr.opcode), static_cast<uint8_t>(instr.opcode >> 8),
                 static_cast<uint8_t>(argCount < 0 ? instr.words.size() : static_cast<size_t>(argCount))};
    for (uint32_t w : instr.words) Put32(out, w);
    return out;
}

struct Script {
    uint32_t words[9] = {}; // the header, word by word
    std::vector<Instruction> code;
    Bytes data;
};

// Splits a script that has whole instructions; the header is not checked.
inline Script Parse(const Bytes& file)
{
    Script script;
    for (int i = 0; i < 9; ++i) script.words[i] = U32(file, 4 * i);
    const size_t codeAt = 36 + script.words[6], codeSize = script.words[2];
    for (size_t pc = 0; pc + 3 <= codeSize;) {
        Instruction instr{static_cast<uint16_t>(file[codeAt + pc] | file[codeAt + pc + 1] << 8), {}};
        const size_t argc = file[codeAt + pc + 2];
        for (size_t i = 0; i < argc; ++i) instr.words.push_back(U32(file, codeAt + pc + 3 + 4 * i));
        script.code.push_back(instr);
        pc += 3 + 4 * argc;
    }
    const size_t dataAt = 36 + script.words[7];
    script.data.assign(file.begin() + static_cast<std::ptrdiff_t>(dataAt),
                       file.begin() + static_cast<std::ptrdiff_t>(dataAt + script.words[3]));
    return script;
}

// A file from its parts: header words 0, 4, 16, 20, 32 as given, code and
// data placed at the given body offsets, the rest of the body `filler`.
struct Layout {
    uint32_t word0 = 0, word4 = 0, dataExtra = 0, workSize = 0, word32 = 0;
    uint32_t codeOffset = 0, dataOffset = 0, bodySize = 0;
    uint8_t filler = 0;
};

inline Bytes Assemble(const Layout& layout, const Bytes& code, const Bytes& data)
{
    Bytes out;
    for (uint32_t w :
         {layout.word0, layout.word4, static_cast<uint32_t>(code.size()), static_cast<uint32_t>(data.size()),
          layout.dataExtra, layout.workSize, layout.codeOffset, layout.dataOffset, layout.word32}) {
        Put32(out, w);
    }
    Bytes body(layout.bodySize, layout.filler);
    std::copy(code.begin(), code.end(), body.begin() + layout.codeOffset);
    std::copy(data.begin(), data.end(), body.begin() + layout.dataOffset);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(const std::string& text, bool nul = true)
{
    Bytes out(text.begin(), text.end());
    if (nul) out.push_back(0);
    return out;
}

inline Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words) Put32(out, w);
    return out;
}

} // namespace tsbc_test
