// File-name tests the kelc commands share.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

// True when `text` ends in `suffix`, a lower-case suffix, in any letter case.
inline bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char s, char t) { return std::tolower(static_cast<unsigned char>(t)) == s; });
}
