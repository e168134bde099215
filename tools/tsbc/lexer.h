// The tokens of one line of script text.
//
// A line splits into words (command and symbolic names: letters, digits and
// . - _ :), numbers (starting with a digit, a sign or a point), strings
// ("..." with escapes, '...' taken literally), colours (#RRGGBB or
// #RRGGBBAA), labels (@name, @name+N, @name-N), commas and equals signs.
// A '#' that does not start a colour, and '//', start a comment that runs to
// the end of the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsbc {

enum class TokenType { kWord, kNumber, kString, kColor, kLabel, kComma, kEquals };

struct Token {
    TokenType type;
    std::string text;     // a word or number as written; a string's bytes; a colour's hex digits; a label's name
    long long addend = 0; // a label's +N / -N
};

struct LexedLine {
    std::vector<Token> tokens;
    std::string error; // the first lexical error of the line, if any
};

LexedLine LexLine(std::string_view line);

// A string as the text writes it: in double quotes, with \\ \" \n \r \t and
// \xHH escapes for every byte that is not printable ASCII.
std::string QuoteString(std::string_view bytes);

} // namespace tsbc
