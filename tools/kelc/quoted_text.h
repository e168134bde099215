// Names in the dumps, quoted as the description forms read them back: in
// double quotes, with '"' and '\' escaped by a backslash.
#pragma once

#include <string>

inline std::string QuotedText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}
