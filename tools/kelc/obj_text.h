// The line syntax that Wavefront OBJ and MTL files share: words separated by
// blanks, a comment from a '#' that starts a word to the end of the line, and
// numbers that must be whole words and finite floats.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace obj_text {

// Calls `line(number, text)` for every line of `file` (LF or CR LF ends a
// line), numbered from 1, with its comment cut off. Stops when `line`
// returns false; false then.
bool ForEachLine(std::string_view file, const std::function<bool(size_t, std::string_view)>& line);

std::vector<std::string_view> Words(std::string_view line);

// `line` after the word `word` (a view into it), without the blanks around.
std::string_view RestAfter(std::string_view line, std::string_view word);

// A whole word as a finite float: decimal or exponent notation with an
// optional sign; "abc", "3x", "nan", "inf" and numbers beyond float are not.
bool ParseFinite(std::string_view word, float* value);

// "FILE:LINE: what".
std::string At(const std::string& path, size_t line, const std::string& what);

} // namespace obj_text
