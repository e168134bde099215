/*
 * Builds the play mode's overlay text and draws it with immediate-mode OpenGL. DrawPlayOverlay
 * gets its status lines from OverlayInfoLines, breaks them and the error with WrapText to the
 * columns that fit, and hands each block to DrawPanel, which paints a backing rectangle and then
 * the glyphs over it. The drawing helpers rely on the top-down pixel projection, blending and
 * disabled state that DrawPlayOverlay sets up first. The two text functions make no GL calls.
 */
#include "app/play_overlay.h"

#include "app/clock.h"
#include "app/overlay_font.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

constexpr int32_t kMargin = 4; // font pixels around a panel's text

// Quads of one colour over the pixels of `text`, its top left at (x, y).
void DrawText(const std::string& text, int32_t x, int32_t y, int32_t scale)
{
    // One glBegin/glEnd pair spans the whole string, so only vertex calls may go inside the loops;
    // the colour is the one the caller set.
    glBegin(GL_QUADS);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = GlyphRows(text[i]);
        const int32_t left = x + static_cast<int32_t>(i) * kCellWidth * scale;
        for (int32_t r = 0; r < kGlyphHeight; ++r) {
            for (int32_t c = 0; c < kGlyphWidth; ++c) {
                // Bit 4 of a row is its leftmost pixel: c = 0 tests 0x10, c = 4 tests 0x01.
                if ((rows[r] & (0x10 >> c)) == 0) continue;
                const auto x0 = static_cast<float>(left + c * scale);
                const auto y0 = static_cast<float>(y + r * scale);
                const auto s = static_cast<float>(scale);
                glVertex2f(x0, y0);
                glVertex2f(x0 + s, y0);
                glVertex2f(x0 + s, y0 + s);
                glVertex2f(x0, y0 + s);
            }
        }
    }
    glEnd();
}

void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    glRecti(x, y, x + w, y + h);
}

// A panel of `lines` with its top left at (x, y); its height in pixels.
int32_t DrawPanel(const std::vector<std::string>& lines, int32_t x, int32_t y, int32_t scale, const float* back,
                  const float* ink)
{
    // The longest line sets the panel's width, counted in characters since each cell is equally
    // wide.
    size_t columns = 0;
    for (const std::string& line : lines) columns = std::max(columns, line.size());
    const int32_t w = (static_cast<int32_t>(columns) * kCellWidth + 2 * kMargin) * scale;
    // DrawPlayOverlay computes this same height to place the error panel before drawing it, so the
    // two formulas must change together.
    const int32_t h = (static_cast<int32_t>(lines.size()) * kCellHeight + 2 * kMargin - 2) * scale;
    glColor4fv(back);
    DrawRect(x, y, w, h);
    glColor4fv(ink);
    for (size_t i = 0; i < lines.size(); ++i) {
        DrawText(lines[i], x + kMargin * scale, y + (kMargin + static_cast<int32_t>(i) * kCellHeight) * scale, scale);
    }
    return h;
}

std::string Fixed(const char* format, double value)
{
    // snprintf cuts a longer result to 63 characters and still ends it with a zero.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::vector<std::string> OverlayInfoLines(const OverlayState& state)
{
    std::vector<std::string> lines;
    if (state.infoShown) {
        // At 200 ticks a second, tick 500 reads "tick 500  2.50 s". The pause mark is dropped at
        // the end of the timeline, where the line below tells why the picture stands still.
        lines.push_back("tick " + std::to_string(state.tick) + "  " +
                        Fixed("%.2f s", static_cast<double>(state.tick) / kTicksPerSecond) +
                        (state.paused && !state.atEnd ? "  paused" : ""));
        lines.push_back("scene " + (state.mainScene.empty() ? std::string("-") : "\"" + state.mainScene + "\""));
        lines.push_back("overlay " +
                        (state.overlayScene.empty() ? std::string("-") : "\"" + state.overlayScene + "\""));
        lines.push_back(Fixed("%.1f fps", state.fps));
    }
    if (state.atEnd) lines.push_back("end of the timeline: the picture holds");
    return lines;
}

std::vector<std::string> WrapText(const std::string& text, size_t columns)
{
    std::vector<std::string> lines;
    // At least 8 columns, so that each cut below removes characters and the inner loop ends even
    // for a width of 0.
    columns = std::max<size_t>(columns, 8);
    size_t start = 0;
    // The <= lets start equal the size: empty text gives one empty line, and text ending in a
    // newline gives an empty last line.
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        std::string rest = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        while (rest.size() > columns) {
            // The search includes index `columns`, because a blank there leaves a line of exactly
            // that width: "abcdefgh ij" at 8 columns gives "abcdefgh" and "ij".
            const size_t blank = rest.rfind(' ', columns);
            // A blank in the first half would leave a very short line, so the word is cut instead:
            // "ab cdefghijk" at 8 columns has its blank at 2, below 4, and gives "ab cdefg" and
            // "hijk".
            if (blank == std::string::npos || blank < columns / 2) {
                lines.push_back(rest.substr(0, columns));
                rest.erase(0, columns);
            } else {
                lines.push_back(rest.substr(0, blank));
                // The blank at the break is dropped too, so the next line does not start with it.
                rest.erase(0, blank + 1);
            }
        }
        lines.push_back(rest);
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    return lines;
}

void DrawPlayOverlay(const OverlayState& state, int32_t width, int32_t height)
{
    const std::vector<std::string> info = OverlayInfoLines(state);
    if (info.empty() && state.error.empty()) return;
    const int32_t scale = height >= 480 ? 2 : 1;

    // Attributes include the matrix mode, viewport, colour and enables, but not the matrices
    // themselves, which are pushed separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is `height` and top is 0, so one unit is one pixel and y grows downwards, as the
    // layout code counts. This flip also reverses the winding of the quads, one reason culling is
    // switched off below.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    for (const GLenum off :
         std::initializer_list<GLenum>{GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST,
                                       GLenum{0x8513} /* GL_TEXTURE_CUBE_MAP */, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}) {
        glDisable(off);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float infoBack[4] = {0.0f, 0.0f, 0.0f, 0.65f};
    const float infoInk[4] = {1.0f, 1.0f, 0.75f, 1.0f};
    const float errorBack[4] = {0.45f, 0.0f, 0.0f, 0.85f};
    const float errorInk[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int32_t gap = 4 * scale;
    // The margins' share in columns is rounded down by the division, and the further 1 covers the
    // remainder. The clamp to 8 comes before the cast, as a negative count would become a huge
    // size_t.
    const size_t columns = static_cast<size_t>(
        std::max(8, (width - 2 * gap) / (kCellWidth * scale) - 2 * kMargin / kCellWidth - 1));
    if (!info.empty()) {
        // A narrow picture breaks the lines rather than cutting them off.
        std::vector<std::string> lines;
        for (const std::string& line : info) {
            for (std::string& part : WrapText(line, columns)) lines.push_back(std::move(part));
        }
        DrawPanel(lines, gap, gap, scale, infoBack, infoInk);
    }
    if (!state.error.empty()) {
        std::vector<std::string> lines = WrapText(state.error, columns);
        // The start of a long message says the most: it is kept whole.
        const auto rows = static_cast<size_t>(std::max(1, (height / 2) / (kCellHeight * scale)));
        // With ten lines and room for six, the first five stay and the sixth becomes "...". With
        // room for one, only the "..." shows.
        if (lines.size() > rows) {
            lines.resize(rows);
            lines.back() = "...";
        }
        const int32_t h = (static_cast<int32_t>(lines.size()) * kCellHeight + 2 * kMargin - 2) * scale;
        DrawPanel(lines, gap, height - gap - h, scale, errorBack, errorInk);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Popped last, because it restores the caller's matrix mode, which the glMatrixMode calls
    // above change.
    glPopAttrib();
}
