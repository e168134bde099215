// Numbers, floats and colours as the script text writes them, both ways.
//
// Integers: decimal (-2147483648 .. 4294967295, negative values as their
// two's complement) or hexadecimal 0x with up to eight digits. Floats:
// decimal in any notation from_chars reads (1.5, -2, 1e-3), or 0x with the
// exact 32 bits. Formatting gives the shortest text that reads back to the
// same bits; non-finite values are written as their bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsbc {

std::optional<uint32_t> ParseIntLiteral(std::string_view text);
std::optional<uint32_t> ParseFloatLiteral(std::string_view text); // the bits
// Whether a number token in an untyped word list means a float.
bool LooksLikeFloat(std::string_view text);
// The colour of a #RRGGBB or #RRGGBBAA token's hex digits as 0xAABBGGRR;
// #RRGGBB takes `defaultAlpha` (opaque for object and light colours, 0 for
// the scene ambient, whose top byte nothing reads).
// The alpha that #RRGGBB stands for: object, light and mesh colours are
// opaque; the ambient word's top byte is 0.
inline constexpr uint32_t kOpaque = 0xFF;
inline constexpr uint32_t kAmbientAlpha = 0;

uint32_t ColorFromHex(std::string_view digits, uint32_t defaultAlpha);

// `floatLooking` adds ".0" where the shortest form would read as an integer.
std::string FormatFloat(uint32_t bits, bool floatLooking = false);
std::string FormatInt(uint32_t value); // signed decimal
std::string FormatHex(uint32_t value); // 0x%08X
// #RRGGBB when the top byte is `defaultAlpha`, else #RRGGBBAA.
std::string FormatColor(uint32_t value, uint32_t defaultAlpha);
// An untyped word: small integers in decimal, plausible floats as floats,
// anything else in hexadecimal.
std::string FormatWord(uint32_t value);

} // namespace tsbc
