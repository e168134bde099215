// Where a mirror's picture lands in its texture: the mirror's rectangle on
// the screen, in window pixels, is copied into the smallest power-of-two
// texture that holds it (at least 2 x 2), and each point of the mirror
// samples the texture where the rectangle put it, pulled 1 % toward the
// rectangle's centre so that sampling stays inside the copied pixels.
//
// Pure functions of their arguments; the mirror render
// (rendered_textures.cpp) uses them, tests check them alone.
#pragma once

#include <array>
#include <cstdint>

struct MirrorLayout {
    float xmin = 0, ymin = 0; // the rectangle's lower left corner
    int32_t width = 0;        // the rectangle, whole pixels
    int32_t height = 0;
    int32_t textureWidth = 0; // the texture it is copied into
    int32_t textureHeight = 0;
    float cu = 0; // the centre of the rectangle's part of the texture
    float cv = 0;
};

// The layout of the rectangle [xmin, xmax] x [ymin, ymax]; false when it is
// 1 pixel or less wide or high (nothing worth a texture).
bool LayOutMirror(float xmin, float xmax, float ymin, float ymax, MirrorLayout* layout);

// The texture coordinates of the window point (x, y).
std::array<float, 2> MirrorTexCoord(const MirrorLayout& layout, float x, float y);
