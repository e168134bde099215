/*
 * Splits one line of script text into tokens, and writes a byte string in the quoted form that the
 * splitter reads. LexLine walks the line once from left to right, picks a token kind from the
 * current character and moves its index past what it consumed. The small character tests decide
 * where a word, number, colour or label ends. Mistakes are not thrown: the first message is
 * returned beside the tokens found, so callers have to check it before relying on them. No state
 * is kept between calls.
 */
#include "lexer.h"

#include "kel/message_text.h"

#include <cctype>
#include <cstdio>

namespace tsbc {

namespace {

// Dots, dashes and colons may sit inside a word, so emitter.count-spread is one token. The cast is
// needed because isalnum is undefined for negative values, which a plain char above 0x7F can have.
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == ':';
}

// Letters and signs are let through so that 0x1F and 1e-3 stay whole. 1-2 is also taken as one
// number token: this test only finds where the text ends, not whether it is a valid number.
bool IsNumberChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '+';
}

// The end of the line counts as a delimiter, so an index equal to the size is allowed. A single
// slash does not count, only a pair that starts a comment.
bool IsDelimiter(std::string_view line, size_t i)
{
    return i >= line.size() || std::isspace(static_cast<unsigned char>(line[i])) || line[i] == ',' ||
           (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the colour at `i` (the '#'), or 0 when it is a comment.
size_t ColorLength(std::string_view line, size_t i)
{
    // For #FF8040 the loop counts 6 digits and the next position must be a delimiter; #FF8040x
    // gives 0 because the x follows directly.
    size_t n = 0;
    while (i + 1 + n < line.size() && HexValue(line[i + 1 + n]) >= 0) ++n;
    if ((n == 6 || n == 8) && IsDelimiter(line, i + 1 + n)) return n;
    return 0;
}

} // namespace

LexedLine LexLine(std::string_view line)
{
    LexedLine out;
    size_t i = 0;
    auto fail = [&](std::string message) {
        if (out.error.empty()) out.error = std::move(message);
    };
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '#') {
            size_t n = ColorLength(line, i);
            if (n == 0) {
                // Tells a mistyped colour from a comment: everything up to the delimiter must be
                // hex digits, 3 to 10 of them. #1234567 has run 7 and hex 7 and is an error; #note
                // has run 4 and hex 0 and is a comment.
                size_t run = 0;
                while (i + 1 + run < line.size() && !IsDelimiter(line, i + 1 + run)) ++run;
                size_t hex = 0;
                while (hex < run && HexValue(line[i + 1 + hex]) >= 0) ++hex;
                // "#12345": a colour with a digit too many or too few, not a comment.
                if (run >= 3 && hex == run && run <= 10) {
                    fail("bad colour '" + std::string(line.substr(i, run + 1)) + "' (#RRGGBB or #RRGGBBAA)");
                }
                break;
            }
            out.tokens.push_back({TokenType::kColor, std::string(line.substr(i + 1, n))});
            i += 1 + n;
        } else if (c == ',') {
            out.tokens.push_back({TokenType::kComma, ","});
            ++i;
        } else if (c == '=') {
            out.tokens.push_back({TokenType::kEquals, "="});
            ++i;
        } else if (c == '"' || c == '\'') {
            const char quote = c;
            std::string bytes;
            size_t j = i + 1;
            bool closed = false;
            while (j < line.size()) {
                char d = line[j];
                if (d == quote) {
                    closed = true;
                    ++j;
                    break;
                }
                // In single quotes the backslash is an ordinary character, so that form cannot
                // hold a single quote.
                if (d == '\\' && quote == '"') {
                    if (j + 1 >= line.size()) break;
                    char e = line[j + 1];
                    // Steps over the backslash and the letter first, so that for \x the two digits
                    // are at j and j + 1.
                    j += 2;
                    switch (e) {
                    case '\\':
                        bytes += '\\';
                        break;
                    case '"':
                        bytes += '"';
                        break;
                    case '\'':
                        bytes += '\'';
                        break;
                    case 'n':
                        bytes += '\n';
                        break;
                    case 'r':
                        bytes += '\r';
                        break;
                    case 't':
                        bytes += '\t';
                        break;
                    case 'x': {
                        int hi = j < line.size() ? HexValue(line[j]) : -1;
                        int lo = j + 1 < line.size() ? HexValue(line[j + 1]) : -1;
                        // The digits are not skipped on this error: in "\x4" the second one is the
                        // closing quote, and jumping over it would make the string look
                        // unterminated.
                        if (hi < 0 || lo < 0) {
                            fail("bad escape \\x: two hex digits expected");
                        } else if (hi == 0 && lo == 0) {
                            fail("a string cannot hold a NUL byte (\\x00)");
                            j += 2;
                        } else {
                            bytes += static_cast<char>(hi * 16 + lo);
                            j += 2;
                        }
                        break;
                    }
                    default:
                        fail("unknown escape \\" + EscapeForMessage(std::string_view(&e, 1)) +
                             " (use \\\\ for a backslash, or a '...' string for text taken literally)");
                    }
                    continue;
                }
                if (d == '\0') fail("a string cannot hold a NUL byte"); // the stored name would end there
                bytes += d;
                ++j;
            }
            if (!closed) {
                fail("unterminated string");
                return out;
            }
            out.tokens.push_back({TokenType::kString, std::move(bytes)});
            i = j;
        } else if (c == '@') {
            size_t j = i + 1;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
            Token token{TokenType::kLabel, std::string(line.substr(i + 1, j - i - 1))};
            if (token.text.empty()) fail("a label needs a name after '@'");
            if (j < line.size() && (line[j] == '+' || line[j] == '-')) {
                size_t k = j + 1;
                long long value = 0;
                // The bound keeps the sum from overflowing: value is below 2^40 before each step,
                // so it ends below 2^44. Digits left over then fail the delimiter check as a bad
                // label.
                while (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k])) && value < (1LL << 40)) {
                    value = value * 10 + (line[k] - '0');
                    ++k;
                }
                if (k == j + 1) fail("a label offset needs digits after '" + std::string(1, line[j]) + "'");
                token.addend = line[j] == '-' ? -value : value;
                j = k;
            }
            if (!IsDelimiter(line, j)) fail("bad label");
            out.tokens.push_back(std::move(token));
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < line.size() && IsWordChar(line[j])) ++j;
            out.tokens.push_back({TokenType::kWord, std::string(line.substr(i, j - i))});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            size_t j = i + 1;
            while (j < line.size() && IsNumberChar(line[j])) ++j;
            out.tokens.push_back({TokenType::kNumber, std::string(line.substr(i, j - i))});
            i = j;
        } else {
            fail("unexpected character '" + EscapeForMessage(line.substr(i, 1)) + "'");
            ++i;
        }
    }
    return out;
}

std::string QuoteString(std::string_view bytes)
{
    std::string out = "\"";
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Being unsigned, byte 0xE9 prints as \xE9; a negative char would be widened and print
            // more digits. LexLine reads exactly two digits after \x, so a letter such as A that
            // follows stays separate.
            if (u < 0x20 || u >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", u);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace tsbc
