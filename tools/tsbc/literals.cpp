/*
 * Converts between literal text and the 32-bit words of a script. Integers, floats and colours all
 * travel as uint32_t, so the caller must know which parser or formatter suits a word. The parsers
 * accept a text only when all of it is consumed, and report failure as an empty optional.
 * FormatWord guesses a kind from the bits, and its output must be read back by the kind that
 * LooksLikeFloat picks.
 */
#include "literals.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tsbc {

namespace {

// A bare `0x` is not hex; the decimal parser then stops at the x and refuses it.
bool IsHex(std::string_view text)
{
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

std::optional<uint32_t> ParseHex(std::string_view text)
{
    // from_chars takes no 0x prefix in base 16, so it is cut off first.
    std::string_view digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<uint32_t> ParseIntLiteral(std::string_view text)
{
    if (IsHex(text)) return ParseHex(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    // 64 bits hold both the signed and the unsigned range: -1 and 4294967295 both give 0xFFFFFFFF.
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX)) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<uint32_t> ParseFloatLiteral(std::string_view text)
{
    if (IsHex(text)) return ParseHex(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    // Refuses `inf` and `nan`, which from_chars would read, as well as suffixes such as `1.5f`.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.back())) || text.back() == '.')) {
        return std::nullopt;
    }
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::bit_cast<uint32_t>(value);
}

bool LooksLikeFloat(std::string_view text)
{
    // Hex goes first because E is a hex digit: `0x1E` is not a float.
    if (IsHex(text)) return false;
    return text.find_first_of(".eE") != std::string_view::npos;
}

// Expects six or eight hex digits, as in a colour token. `FF8040` becomes 0x004080FF, and
// `11223344` becomes 0x44332211.
uint32_t ColorFromHex(std::string_view digits)
{
    uint32_t rgb = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
    if (digits.size() == 6) {
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    return ((rgb >> 24) & 0xFF) | ((rgb >> 8) & 0xFF00) | ((rgb << 8) & 0xFF0000) | ((rgb & 0xFF) << 24);
}

std::string FormatFloat(uint32_t bits, bool floatLooking)
{
    float value = std::bit_cast<float>(bits);
    // The parser refuses `inf` and `nan`, and the hex form also keeps a NaN's exact bits.
    if (!std::isfinite(value)) return FormatHex(bits);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // 2.0 prints as `2`, which an untyped list would take for an integer. `1e+20` already has an e
    // and stays as it is.
    if (floatLooking && !LooksLikeFloat(text)) text += ".0";
    return text;
}

std::string FormatInt(uint32_t value)
{
    return std::to_string(static_cast<int32_t>(value));
}

std::string FormatHex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

std::string FormatColor(uint32_t value)
{
    char buffer[16];
    unsigned r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF, a = value >> 24;
    // Six digits read back with a zero top byte, so the short form loses nothing.
    if (a == 0) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", r, g, b);
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", r, g, b, a);
    }
    return buffer;
}

std::string FormatWord(uint32_t value)
{
    int32_t asInt = static_cast<int32_t>(value);
    // Integers are tried first: 0xFFFFFFFF prints as -1, although its bits are a NaN as a float.
    if (asInt >= -65536 && asInt <= 65536) return FormatInt(value);
    float asFloat = std::bit_cast<float>(value);
    float magnitude = std::fabs(asFloat);
    // 0x3F800000 prints as 1.0. 0x12345678 would be a float of about 5.7e-28, below the range, so
    // it falls through to hex.
    if (std::isnormal(asFloat) && magnitude >= 1e-6f && magnitude <= 1e7f) return FormatFloat(value, true);
    return FormatHex(value);
}

} // namespace tsbc
