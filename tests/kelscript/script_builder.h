// Builds compiled script files byte by byte for the interpreter's tests:
// strings and records go into the data block (each call returns the data
// offset), instructions into the code, and Build lays out the 36-byte
// header, the code and the data. Any header word can be overridden to make
// a broken file.
#pragma once

#include "kelscript/opcode_table.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

class ScriptBuilder {
public:
    using Bytes = std::vector<uint8_t>;

    static uint32_t F(float value) { return std::bit_cast<uint32_t>(value); }

    // ---- data block ----

    // The string with its NUL; its data offset.
    uint32_t String(std::string_view text)
    {
        const auto at = static_cast<uint32_t>(data.size());
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
        return at;
    }
    // Little-endian words; the offset of the first.
    uint32_t Words(std::initializer_list<uint32_t> words)
    {
        const auto at = static_cast<uint32_t>(data.size());
        for (uint32_t w : words) PutWord(data, w);
        return at;
    }
    uint32_t Raw(const Bytes& bytes)
    {
        const auto at = static_cast<uint32_t>(data.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
        return at;
    }
    uint32_t DataSize() const { return static_cast<uint32_t>(data.size()); }

    // ---- code ----

    // One instruction whose argCount is the number of words given.
    ScriptBuilder& Op(uint16_t opcode, std::initializer_list<uint32_t> words = {})
    {
        return OpWithCount(opcode, static_cast<uint8_t>(words.size()), words);
    }
    // One instruction whose argCount says `argCount`, whatever words follow.
    ScriptBuilder& OpWithCount(uint16_t opcode, uint8_t argCount, std::initializer_list<uint32_t> words = {})
    {
        code.push_back(static_cast<uint8_t>(opcode & 0xFF));
        code.push_back(static_cast<uint8_t>(opcode >> 8));
        code.push_back(argCount);
        for (uint32_t w : words) PutWord(code, w);
        return *this;
    }
    ScriptBuilder& End() { return Op(kOpEnd); }
    ScriptBuilder& RawCode(const Bytes& bytes)
    {
        code.insert(code.end(), bytes.begin(), bytes.end());
        return *this;
    }
    uint32_t CodeSize() const { return static_cast<uint32_t>(code.size()); }

    // ---- common instructions ----

    ScriptBuilder& CreateScene(std::string_view name) { return Op(4, {String(name)}); }
    ScriptBuilder& AddObject(int32_t type, std::string_view name)
    {
        return Op(9, {static_cast<uint32_t>(type), String(name)});
    }

    // ---- the file ----

    // Header overrides; unset words take the layout Build makes.
    std::optional<uint32_t> codeSize, dataSize, dataExtra, workSize, codeOffset, dataOffset;
    // Bytes between the header and the code, and between the code and the data.
    uint32_t gapBeforeCode = 0;
    uint32_t gapBeforeData = 0;

    Bytes Build() const
    {
        Bytes file;
        PutWord(file, 0x31425354); // words the interpreter does not read
        PutWord(file, 1);
        PutWord(file, codeSize.value_or(CodeSize()));
        PutWord(file, dataSize.value_or(DataSize()));
        PutWord(file, dataExtra.value_or(0));
        PutWord(file, workSize.value_or(0));
        PutWord(file, codeOffset.value_or(gapBeforeCode));
        PutWord(file, dataOffset.value_or(gapBeforeCode + CodeSize() + gapBeforeData));
        PutWord(file, 0);
        file.insert(file.end(), gapBeforeCode, 0xEE);
        file.insert(file.end(), code.begin(), code.end());
        file.insert(file.end(), gapBeforeData, 0xEE);
        file.insert(file.end(), data.begin(), data.end());
        return file;
    }

private:
    static void PutWord(Bytes& to, uint32_t w)
    {
        for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }

    Bytes code;
    Bytes data;
};
