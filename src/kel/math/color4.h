// Color4: a colour of four floats 0..1, red, green, blue and alpha, in that
// order, so it may be handed to GL calls that take four consecutive floats.
#pragma once

#include <cstdint>

struct Color4 {
    float r, g, b, a;
};

// A colour packed in 32 bits, byte 0 (least significant) red, then green,
// blue and alpha, each byte times 1/255.
Color4 UnpackColor(uint32_t packed);
