// embedded_images.h: the program's own pictures, drawn at build time by
// draw_art and linked into the program.
//
// Pixels are 8-bit RGBA, rows top first, no padding. The data is constant
// and lives as long as the program.
#pragma once

#include <cstdint>

inline constexpr int32_t kIconProgram = 127;      // the window icon
inline constexpr int32_t kBitmapInvitation = 131; // the setup dialog's picture

struct EmbeddedImage {
    int32_t id;
    int32_t width;
    int32_t height;
    const uint8_t* rgba;
};

// The picture of resource `id`, or null when there is none.
const EmbeddedImage* FindEmbeddedImage(int32_t id);
