// play_overlay.h: what the play mode writes over the picture.
//
// The overlay (F1) gives the clock in ticks and seconds, the main and
// overlay scenes at the clock, the frames per second and whether the clock
// is paused. Two things show without F1: the end of the timeline (the
// picture holds there, or starts again with --loop), and the last error of
// a load, which stays until a load succeeds. Text is drawn in the 5 x 7 font
// (overlay_font.h) on dark panels, into the picture after the scenes and
// before the final pass, at twice the font's size once the picture is 480
// rows or more.
//
// GL: DrawPlayOverlay saves every piece of state it changes (attributes,
// both matrices) and restores it, binding no texture, so the engine's caches
// stay true. Main thread, main context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OverlayState {
    bool infoShown = false; // F1
    int32_t tick = 0;
    std::string mainScene;    // "" when none
    std::string overlayScene; // "" when none
    double fps = 0;
    bool paused = false;
    bool atEnd = false;
    std::string error; // "" when the last load succeeded
};

// The lines of the panel at the top (empty: no panel). Plain code.
std::vector<std::string> OverlayInfoLines(const OverlayState& state);
// `text` broken into lines of at most `columns` characters, at its own line
// breaks and else at blanks where one is near (else anywhere). Plain code.
std::vector<std::string> WrapText(const std::string& text, size_t columns);

// Draws the overlay into the bound picture of width x height.
void DrawPlayOverlay(const OverlayState& state, int32_t width, int32_t height);
