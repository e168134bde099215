/*
 * Turns the text of a music event table into a list of events, then expands one script line at a
 * time into key rows timed by those events. ReadSyncTable has to run first, because ExpandSyncLine
 * reports an error on a null or empty table. IsSyncLine and SceneStartLine only classify a line,
 * so the caller carries the scene start from one to the expansion. The splitting helpers return
 * views into the caller's text, which must outlive them; results are copied into strings. Failures
 * come back in an error string.
 */
#include "sync_lines.h"

#include <cmath>
#include <cstdio>

namespace tsbc {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words of a line, split at runs of blanks.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n')) ++i;
        const size_t begin = i;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != '\n') ++i;
        // Trailing blanks leave begin at the end of the text, so the check keeps an empty last
        // word out; callers rely on that when they count words.
        if (i > begin) words.push_back(text.substr(begin, i - begin));
    }
    return words;
}

// Pieces between the runs of blanks, with an empty first or last piece
// where the text starts or ends with blanks.
std::vector<std::string_view> BlankPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t begin = 0, i = 0;
    while (true) {
        while (i < text.size() && !IsBlank(text[i])) ++i;
        pieces.push_back(text.substr(begin, i - begin));
        if (i == text.size()) break;
        while (i < text.size() && IsBlank(text[i])) ++i;
        begin = i;
    }
    return pieces;
}

// The rows of a Sync line: pieces between the '|', without the blanks
// next to each '|'.
std::vector<std::string_view> Rows(std::string_view text)
{
    std::vector<std::string_view> rows;
    size_t begin = 0;
    while (true) {
        const size_t bar = text.find('|', begin);
        std::string_view row = text.substr(begin, bar == std::string_view::npos ? std::string_view::npos : bar - begin);
        // The last row is kept as it stands, trailing blanks included. A '|' at the very end gives
        // an empty last row, which IsRowStart then rejects.
        if (bar == std::string_view::npos) {
            rows.push_back(row);
            break;
        }
        while (!row.empty() && IsBlank(row.back())) row.remove_suffix(1);
        rows.push_back(row);
        begin = bar + 1;
        while (begin < text.size() && IsBlank(text[begin])) ++begin;
    }
    return rows;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Signs, fractions and the empty string fail, so a tick that passes is a whole number and never
// negative.
bool AllDigits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// The number a word starts with (sign, digits, fraction, exponent); 0 when
// it starts with none.
double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "+" or "."
    // alone gives 0.
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is looked at through j and taken only if a digit follows, so "3e" reads as
        // 3 and "3e2x" as 300.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    // The view isn't null-terminated, so strtod gets a copy of just the scanned part. That also
    // keeps it from accepting forms such as hex or "inf".
    return std::strtod(std::string(text.substr(begin, i - begin)).c_str(), nullptr);
}

// A number as a key row's word: whole numbers as integers, others in six
// significant digits.
std::string NumberText(double value)
{
    char text[64];
    // Without this case %.6g would round long ticks: 1234567 would come out as 1.23457e+06.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.6g", value);
    }
    return text;
}

// A row starts with +N or -N (a '*' may follow), then a blank.
bool IsRowStart(std::string_view row)
{
    size_t i = 0;
    if (i >= row.size() || (row[i] != '+' && row[i] != '-')) return false;
    ++i;
    const size_t digits = i;
    while (i < row.size() && IsDigit(row[i])) ++i;
    if (i == digits) return false;
    if (i < row.size() && row[i] == '*') ++i;
    // A blank must follow the offset, so a bare "+4" is refused. Any row that passes has a
    // non-empty first piece, which ExpandSyncLine depends on when it takes the front and back of
    // the offset.
    return i < row.size() && IsBlank(row[i]);
}

} // namespace

SyncTableResult ReadSyncTable(std::string_view text, std::string_view fileName)
{
    SyncTableResult result;
    size_t start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before any line is skipped, so the number in an error matches the file even
        // after comments and blank lines.
        ++lineNo;
        // Words doesn't split at '\r', so with CRLF text it would stick to the third word and make
        // a blank line look like one with a word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() == '#') continue;
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        if (words.size() != 3 || !AllDigits(words[0])) {
            result.error = std::string(fileName) + ":" + std::to_string(lineNo) +
                           ": a sync table line is TICK KIND VOLUME or TICK section NAME";
            return result;
        }
        // A section's name goes through LeadingNumber too, which gives 0 when the name doesn't
        // begin with a number.
        result.table.events.push_back({LeadingNumber(words[0]), std::string(words[1]), LeadingNumber(words[2])});
    }
    return result;
}

bool IsSyncLine(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.substr(first, 4) != "Sync") return false;
    // The word must end here, so "Synced" is no match.
    return first + 4 == line.size() || IsBlank(line[first + 4]);
}

bool SceneStartLine(std::string_view line, double* start)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    constexpr std::string_view kCommand = "SetSceneStart";
    if (line.substr(first, kCommand.size()) != kCommand) return false;
    const size_t after = first + kCommand.size();
    // The command alone, with no blank after it, is not a match, and *start is left untouched
    // whenever the result is false.
    if (after >= line.size() || !IsBlank(line[after])) return false;
    const std::vector<std::string_view> words = Words(line);
    *start = words.size() > 1 ? LeadingNumber(words[1]) : 0;
    return true;
}

SyncExpansion ExpandSyncLine(std::string_view line, double sceneStart, const SyncTable* table)
{
    SyncExpansion out;
    if (table == nullptr || table->events.empty()) {
        out.error = table == nullptr ? "Sync needs the music's sync table (give it with --sync TABLE)"
                                     : "Sync needs the music's sync table, and the one given lists no event";
        return out;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 5) {
        out.error = "Sync needs KIND FROM TO and at least one +OFFSET row";
        return out;
    }
    const std::string_view kindList = words[1];
    if (!AllDigits(words[2]) || !AllDigits(words[3])) {
        out.error = "Sync needs whole tick numbers FROM TO, not \"" + std::string(words[2]) + " " +
                    std::string(words[3]) + "\"";
        return out;
    }
    const double from = LeadingNumber(words[2]), to = LeadingNumber(words[3]);

    // The rows start at the fifth word and run to the end of the line.
    const std::string_view rest = line.substr(words[4].data() - line.data());
    const std::vector<std::string_view> rows = Rows(rest);
    for (std::string_view row : rows) {
        if (!IsRowStart(row)) {
            out.error = "a Sync row starts with +N or -N, not \"" + std::string(row) + "\"";
            return out;
        }
    }

    struct Hit {
        double tick, volume;
    };
    std::vector<Hit> hits;
    // Commas around both the list and the kind make the search match whole names: "kick" is not
    // found in ",kick2,snare,".
    const std::string kinds = "," + std::string(kindList) + ",";
    for (const SyncEvent& event : table->events) {
        if (kinds.find("," + event.kind + ",") == std::string::npos) continue;
        const double t = event.tick - sceneStart;
        // The range is half-open, so two Sync lines that meet at a tick don't both take the event
        // there.
        if (t < from || t >= to) continue;
        // Only the last kept hit is compared, and nothing here sorts the events, so this check and
        // the limit below count on a table in tick order. On a shared tick the first listed
        // event's volume is used.
        if (!hits.empty() && t == hits.back().tick) continue;
        hits.push_back({t, event.volume});
    }
    if (hits.empty()) {
        out.error = "no " + std::string(kindList) + " event in ticks " + std::string(words[2]) + " to " +
                    std::string(words[3]) + " of this scene";
        return out;
    }

    // Lets a key at tick 0 through, while an offset reaching back to -1 or earlier is dropped.
    // FROM limits events, not keys, so a "-N" key may land before it.
    double last = -1;
    for (size_t k = 0; k < hits.size(); ++k) {
        const double limit = k + 1 < hits.size() ? hits[k + 1].tick : to;
        for (std::string_view row : rows) {
            const std::vector<std::string_view> values = BlankPieces(row);
            const std::string_view offset = values.front();
            const bool scaled = offset.back() == '*', back = offset.front() == '-';
            std::string digits;
            for (char c : offset) {
                if (c != '+' && c != '-' && c != '*') digits += c;
            }
            const double n = LeadingNumber(digits);
            const double t = back ? hits[k].tick - n : hits[k].tick + n;
            // With hits at 10 and 20, TO 40 and rows "+0 1 | +12 0", the keys are 10, 20 and 32;
            // 22 is dropped because it passes the hit at 20. A dropped key leaves last unchanged,
            // so later rows are still judged against the last key written.
            if (t >= limit || t <= last) continue;
            last = t;
            std::string key = NumberText(t);
            for (size_t j = 1; j < values.size(); ++j) {
                key += ' ';
                if (scaled) {
                    char text[64];
                    // A value of 0.5 on an event of volume 32 becomes 0.25. Words that don't start
                    // with a number turn into 0 here, whereas unscaled rows copy them as written.
                    std::snprintf(text, sizeof text, "%.4g", LeadingNumber(values[j]) * hits[k].volume / 64);
                    key += text;
                } else {
                    key += values[j];
                }
            }
            out.rows.push_back(std::move(key));
        }
    }
    // If every key was dropped, rows is empty and error is too, so Ok() doesn't promise a key.
    return out;
}

} // namespace tsbc
