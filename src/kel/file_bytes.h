// Little-endian words in the engine's resource files, read and written at
// any alignment, and the fault text the file checkers hand back.
//
// Mesh, material and texture files share one layout convention (leading bytes no
// loader reads, fixed header fields, 32-bit offsets from the start of the
// file); their readers and writers use these helpers so both agree on it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

inline uint32_t ReadFileU32(const uint8_t* bytes, size_t offset)
{
    const uint8_t* p = bytes + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t ReadFileU16(const uint8_t* bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline float ReadFileFloat(const uint8_t* bytes, size_t offset)
{
    const uint32_t bits = ReadFileU32(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Stores into bytes the caller has already made room for.
inline void PutFileU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void PutFileU16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void PutFileFloat(std::vector<uint8_t>& out, size_t at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutFileU32(out, at, bits);
}

// Writes the formatted fault into `fault` (when given) and returns false, so
// a checker can `return FileFault(...)`.
inline bool FileFault(char* fault, size_t faultSize, const char* format, ...) __attribute__((format(printf, 3, 4)));

inline bool FileFault(char* fault, size_t faultSize, const char* format, ...)
{
    if (fault != nullptr && faultSize > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(fault, faultSize, format, args);
        va_end(args);
    }
    return false;
}
