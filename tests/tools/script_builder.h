// Compiled scripts put together in a test: instructions with their words,
// and a data block of strings and records.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Collects a script in two byte buffers, instructions in one and the strings and records they
// refer to in the other, and joins them behind a header in Bytes. String and Record return offsets
// into the data, which go into instructions as plain words. Both buffers only grow at the end, so
// an offset once returned stays valid.
class ScriptBuilder {
public:
    // The data offset of a NUL-terminated copy of `text`.
    uint32_t String(const std::string& text)
    {
        const auto offset = static_cast<uint32_t>(data_.size());
        data_.insert(data_.end(), text.begin(), text.end());
        data_.push_back(0);
        return offset;
    }
    // The data offset of these words.
    uint32_t Record(std::initializer_list<uint32_t> words)
    {
        // Nothing is padded: after String("ab") at offset 0 a record starts at 3.
        const auto offset = static_cast<uint32_t>(data_.size());
        for (const uint32_t w : words) PutWord(&data_, w);
        return offset;
    }
    // Writes the opcode low byte first, one byte for the argument count, then four bytes per
    // argument, so Op(10) takes 3 bytes and Add takes 11. The count must fit in a byte.
    ScriptBuilder& Op(uint16_t opcode, std::initializer_list<uint32_t> args = {})
    {
        code_.push_back(static_cast<uint8_t>(opcode));
        code_.push_back(static_cast<uint8_t>(opcode >> 8));
        code_.push_back(static_cast<uint8_t>(args.size()));
        for (const uint32_t w : args) PutWord(&code_, w);
        return *this;
    }

    // Common instructions.
    ScriptBuilder& CreateScene(const std::string& name) { return Op(4, {String(name)}); }
    ScriptBuilder& Window(int32_t start, int32_t end)
    {
        Op(5, {static_cast<uint32_t>(start)});
        return Op(6, {static_cast<uint32_t>(end)});
    }
    ScriptBuilder& Add(int32_t type, const std::string& name) { return Op(9, {static_cast<uint32_t>(type), String(name)}); }
    ScriptBuilder& Descend() { return Op(10); }
    ScriptBuilder& Ascend() { return Op(11); }
    // Going through uint16_t keeps a negative code to its low 16 bits: -1 becomes 0x0000FFFF.
    ScriptBuilder& Message(int16_t code, uint32_t record) { return Op(12, {static_cast<uint16_t>(code), record}); }
    ScriptBuilder& End() { return Op(27); }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> file;
        // Nine words make a header of 36 bytes; the code size appears in it twice.
        for (const uint32_t w : {0u, 0u, Size(code_), Size(data_), 0u, 0u, 0u, Size(code_), 0u}) PutWord(&file, w);
        file.insert(file.end(), code_.begin(), code_.end());
        file.insert(file.end(), data_.begin(), data_.end());
        return file;
    }

    static uint32_t Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }

private:
    static uint32_t Size(const std::vector<uint8_t>& bytes) { return static_cast<uint32_t>(bytes.size()); }
    static void PutWord(std::vector<uint8_t>* out, uint32_t w)
    {
        for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(w >> (8 * i)));
    }

    std::vector<uint8_t> code_;
    std::vector<uint8_t> data_;
};
