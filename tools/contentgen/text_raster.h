// A line of text rendered with FreeType: the coverage (0..255) of every
// pixel of a box one line high (the font's ascender and descender at that
// size) and as wide as the glyphs' advances, with kerning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextCoverage {
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage; // rows top first
};

// False with the reason in `error` when the font cannot be read or a
// character has no glyph in it. `text` is UTF-8.
bool RasteriseText(const std::string& fontPath, const std::string& text, int pixels, TextCoverage* out,
                   std::string* error);
