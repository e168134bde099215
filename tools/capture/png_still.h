// png_still.h: frames of tolvex-capture as PNG files.
//
// EncodePng turns 8-bit RGB pixels, rows top first, into a PNG image in
// memory through libpng; WritePngFile writes one atomically (a temporary
// file beside the target, renamed over it), so a failed or interrupted run
// never leaves a partial still. ReadBackBuffer reads the frame just drawn
// from the shell's render target (the picture as the demo draws it, before
// the final pass scales it into the window), or from the back buffer where
// the driver gives no target (read before the swap), and turns GL's
// bottom-up rows top first.
//
// Main thread, with the render window's context current for ReadBackBuffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // width * height * 3 bytes, rows top first
};

// The picture's colour, width x height from the lower-left corner.
RgbImage ReadBackBuffer(int32_t width, int32_t height);

// Empty on success, else what libpng reported.
std::string EncodePng(const RgbImage& image, std::vector<uint8_t>* png);
// Empty on success, else why the file was not written.
std::string WritePngFile(const std::string& path, const RgbImage& image);
