// PNG and JPEG files read for kelc through the engine's own image readers,
// so the compiler sees the pixels exactly as the engine will decode them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImportedImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;   // 3: R, G, B; 4: R, G, B, A
    std::vector<uint8_t> pixels; // rows top first, tightly packed
};

// False with an error that names the file: unreadable, not a PNG or JPEG
// image, or one the readers cannot decode (broken, or over the size caps).
bool ImportImage(const std::string& path, ImportedImage* image, std::string* error);
// The same for an image already in memory; `name` names it in the error.
bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, ImportedImage* image, std::string* error);
