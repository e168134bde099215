#include "kel/message_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at `at` (1 for printable
// ASCII), or 0 when the byte there must be escaped.
size_t SequenceLength(std::string_view bytes, size_t at)
{
    const auto lead = static_cast<uint8_t>(bytes[at]);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(bytes[at + i]);
        const uint8_t min = i == 1 ? low : 0x80;
        const uint8_t max = i == 1 ? high : 0xBF;
        if (next < min || next > max) return 0;
    }
    return length;
}

// Escapes bytes [0, end) of `bytes` into `out`; returns where it stopped,
// which is `end` or the start of a sequence that would cross it.
size_t EscapeInto(std::string& out, std::string_view bytes, size_t end)
{
    size_t at = 0;
    while (at < end) {
        const size_t length = SequenceLength(bytes, at);
        if (length == 0) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(bytes[at]));
            out += hex;
            ++at;
        } else if (at + length > end) {
            break;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return at;
}

} // namespace

std::string EscapeForMessage(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    EscapeInto(out, bytes, bytes.size());
    return out;
}

std::string ExcerptForMessage(std::string_view bytes, size_t limit)
{
    if (bytes.size() <= limit) return EscapeForMessage(bytes);
    std::string out;
    EscapeInto(out, bytes, limit);
    return out + "... (" + std::to_string(bytes.size()) + " bytes)";
}
