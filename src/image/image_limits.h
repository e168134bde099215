// The largest images the readers decode. Image files are outside input: a
// header of a few bytes can claim any size, so the readers compare the
// claimed size with these caps before anything is allocated, and an image
// over them fails to decode.
#pragma once

#include <cstdint>

// Neither side may exceed this many pixels.
constexpr int32_t kMaxImageSide = 16384;

// The pixel count (width x height) an image may have unless changed with
// SetImagePixelBudget: 8192 x 8192.
constexpr int64_t kDefaultImagePixelBudget = int64_t{8192} * 8192;

// The current pixel budget. Set it once before images are decoded (a fuzz
// target lowers it to keep memory small); it is not meant to change while
// another thread decodes.
int64_t ImagePixelBudget();
void SetImagePixelBudget(int64_t pixels);

// True when an image of this size may be decoded.
bool ImageSizeAllowed(int64_t width, int64_t height);
