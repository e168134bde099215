// HexName: the name of an object made without one, a number in upper-case
// hexadecimal without leading zeros ("1F").
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

inline std::string HexName(uint64_t value)
{
    char digits[2 * sizeof value];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::string text(digits, result.ptr);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}
