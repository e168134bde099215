// OBJ and MTL line syntax; see obj_text.h.
#include "obj_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace obj_text {

namespace {

// Counting '\r' as blank is what makes CR LF files work. '\n' is left out, since ForEachLine has
// already cut the text there.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view WithoutComment(std::string_view line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        // A '#' inside a word stays, so "wood#2.tex" is kept whole.
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace

bool ForEachLine(std::string_view file, const std::function<bool(size_t, std::string_view)>& line)
{
    size_t number = 0;
    // A newline at the very end adds no empty line, and a last line without one is still
    // delivered. An empty file makes no call and returns true.
    while (!file.empty()) {
        const size_t end = file.find('\n');
        const std::string_view text = file.substr(0, end);
        if (!line(++number, WithoutComment(text))) return false;
        if (end == std::string_view::npos) break;
        file.remove_prefix(end + 1);
    }
    return true;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string_view RestAfter(std::string_view line, std::string_view word)
{
    // Works on addresses, so `word` must be a view into this same `line`, as Words returns; a copy
    // of the text would give a meaningless offset.
    const size_t end = static_cast<size_t>(word.data() - line.data()) + word.size();
    return Trimmed(line.substr(end));
}

bool ParseFinite(std::string_view word, float* value)
{
    // from_chars refuses a leading plus, so one is removed; "+-3" keeps its plus and fails.
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    double parsed = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return false;
    // Checked as a double, before the cast: 1e39 is finite here but beyond float.
    if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) return false;
    *value = static_cast<float>(parsed);
    return true;
}

std::string At(const std::string& path, size_t line, const std::string& what)
{
    return path + ":" + std::to_string(line) + ": " + what;
}

} // namespace obj_text
