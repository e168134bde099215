// Stills compared the way the golden-image tests compare them: two PNG
// files match when no more than kMaxDifferingShare of their pixels differ
// in some channel by more than kChannelTolerance, so the rounding of another
// Mesa build passes and a wrong picture does not.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kChannelTolerance = 8;
constexpr double kMaxDifferingShare = 0.005;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline bool ReadPng(const std::string& path, Image* image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// Empty when the images match, else how they differ.
inline std::string Compare(const Image& got, const Image& want)
{
    if (got.width != want.width || got.height != want.height) {
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " instead of " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    }
    size_t differing = 0;
    for (size_t p = 0; p + 2 < got.rgb.size(); p += 3) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(got.rgb[p + c]) - int(want.rgb[p + c])) > kChannelTolerance) {
                ++differing;
                break;
            }
        }
    }
    const size_t pixels = got.rgb.size() / 3;
    if (static_cast<double>(differing) <= kMaxDifferingShare * static_cast<double>(pixels)) return {};
    return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ";
}

} // namespace
