// The benchmarks' sample JPEG: 1024 x 1024, smooth gradients with fine
// noise like a photograph, at quality 90 (324 KB), made once; and
// libjpeg-turbo's own decode of it, the baseline the texture path is held to.
#pragma once

#include "image_fixtures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

constexpr uint32_t kSide = 1024;

inline const std::vector<uint8_t>& SampleJpeg()
{
    static const std::vector<uint8_t> jpeg = [] {
        std::vector<uint8_t> rgb(size_t{kSide} * kSide * 3);
        uint32_t noise = 12345;
        for (uint32_t y = 0; y < kSide; ++y) {
            for (uint32_t x = 0; x < kSide; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>((noise >> 16) & 15);
                uint8_t* p = rgb.data() + (size_t{y} * kSide + x) * 3;
                p[0] = static_cast<uint8_t>(std::min(255, static_cast<int>(x / 4) + n));
                p[1] = static_cast<uint8_t>(
                    std::min(255, static_cast<int>(128 + 100 * std::sin(x * 0.02 + y * 0.03)) + n));
                p[2] = static_cast<uint8_t>(std::min(255, static_cast<int>(y / 4) + n));
            }
        }
        return MakeJpeg(kSide, kSide, rgb, 90);
    }();
    return jpeg;
}

// libjpeg-turbo alone; the pixels in a buffer the caller frees.
inline uint8_t* DecodeWithLibjpeg(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    const size_t row = size_t{d.output_width} * 3;
    auto* pixels = static_cast<uint8_t*>(std::malloc(row * d.output_height));
    while (d.output_scanline < d.output_height) {
        JSAMPROW target = pixels + row * d.output_scanline;
        jpeg_read_scanlines(&d, &target, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}
