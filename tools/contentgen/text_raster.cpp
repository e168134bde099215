/*
 * Renders a line of UTF-8 text through FreeType into one bitmap with a byte of coverage per pixel.
 * The text is decoded to code points, then each glyph is rendered and copied with its place while
 * a pen moves right. Only when the full width is known are the copies merged into `out`, so a
 * failure before that leaves `out` unchanged and puts the reason in `error`.
 */
#include "text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    ~FreeTypeLibrary()
    {
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

struct FreeTypeFace {
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face != nullptr) FT_Done_Face(face);
    }
};

// UTF-8 to code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<char32_t>* out)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 rejects a stray continuation
        // byte such as 0x80.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0) return false;
        // The mask keeps the lead byte's payload: 0xC3 has one extra byte and gives 3, and the
        // next byte 0xA9 adds 0x29, which makes 0xE9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= text.size()) return false;
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next >> 6) != 2) return false;
            code = (code << 6) | (next & 0x3F);
        }
        out->push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

} // namespace

bool RasteriseText(const std::string& fontPath, const std::string& text, int pixels, TextCoverage* out,
                   std::string* error)
{
    std::vector<char32_t> codes;
    if (!DecodeUtf8(text, &codes)) {
        *error = "the text is not UTF-8";
        return false;
    }
    // The order of these two matters: locals are destroyed in reverse, so the face is released
    // before the library. FT_Done_FreeType also frees the faces still open in it, and the other
    // order would then release the face twice.
    FreeTypeLibrary lib;
    FreeTypeFace face;
    if (FT_Init_FreeType(&lib.library) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(lib.library, fontPath.c_str(), 0, &face.face) != 0) {
        *error = "cannot read the font \"" + fontPath + "\"";
        return false;
    }
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        *error = "the font has no size of " + std::to_string(pixels) + " pixels";
        return false;
    }
    // FreeType gives these metrics in 1/64 pixel, so the shift leaves whole pixels. The descender
    // is negative below the baseline and the shift rounds down: -330 becomes -6, which makes 6
    // rows.
    const int ascender = static_cast<int>(face.face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face.face->size->metrics.descender >> 6));
    const int rows = ascender + descender;

    // First pass: the glyphs' places; second: their pixels into one bitmap.
    struct Placed {
        int x, top, width, height;
        std::vector<uint8_t> pixels;
    };
    std::vector<Placed> placed;
    int pen = 0, width = 0;
    FT_UInt previous = 0;
    for (char32_t code : codes) {
        const FT_UInt glyph = FT_Get_Char_Index(face.face, code);
        if (glyph == 0 && code != U' ') {
            *error = "the font has no glyph for U+" + std::to_string(static_cast<uint32_t>(code));
            return false;
        }
        // Kerning belongs to a pair, so the first glyph, with `previous` still 0, gets none.
        if (previous != 0 && FT_HAS_KERNING(face.face)) {
            FT_Vector kerning;
            FT_Get_Kerning(face.face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            pen += static_cast<int>(kerning.x >> 6);
        }
        if (FT_Load_Glyph(face.face, glyph, FT_LOAD_RENDER) != 0) {
            *error = "FreeType cannot render U+" + std::to_string(static_cast<uint32_t>(code));
            return false;
        }
        const FT_GlyphSlot slot = face.face->glyph;
        // The baseline lies at row `ascender`, and bitmap_top counts up from it: with ascender 12
        // and bitmap_top 9 the glyph starts at row 3.
        Placed p{pen + slot->bitmap_left,
                 ascender - slot->bitmap_top,
                 static_cast<int>(slot->bitmap.width),
                 static_cast<int>(slot->bitmap.rows),
                 {}};
        // The next FT_Load_Glyph reuses the slot, so the pixels are copied now. They go row by row
        // because the pitch can differ from the width.
        for (int r = 0; r < p.height; ++r) {
            const uint8_t* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
            p.pixels.insert(p.pixels.end(), row, row + p.width);
        }
        width = std::max(width, p.x + p.width);
        placed.push_back(std::move(p));
        pen += static_cast<int>(slot->advance.x >> 6);
        previous = glyph;
    }
    // The pen counts too, so a trailing space widens the bitmap; glyphs that reach past their
    // advance were counted in the loop.
    width = std::max(width, pen);
    out->width = width;
    out->rows = rows;
    out->coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    for (const Placed& p : placed) {
        for (int r = 0; r < p.height; ++r) {
            for (int c = 0; c < p.width; ++c) {
                const int x = p.x + c, y = p.top + r;
                // Clips what falls outside, such as a first glyph reaching left of the start or
                // one taller than the ascender.
                if (x >= 0 && x < width && y >= 0 && y < rows) {
                    uint8_t& cell = out->coverage[static_cast<size_t>(y * width + x)];
                    // Boxes of neighbouring glyphs can overlap; taking the larger value keeps one
                    // glyph's empty pixels from erasing the other's strokes.
                    cell = std::max(cell, p.pixels[static_cast<size_t>(r * p.width + c)]);
                }
            }
        }
    }

    return true;
}
