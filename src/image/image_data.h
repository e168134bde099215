// ImageData: one decoded (or to-be-encoded) image as plain pixel rows.
//
// Pixel rows: `height` rows of `width` x `format.bytesPerPixel` bytes, no
// padding, the first row of the file first; within a pixel R, G, B, then A
// when there are four bytes. The buffers belong to the record when their
// `ownership` bit is set and live until FreeImage, the next AllocateImage or
// the destruction of the codec that holds the record; a caller that keeps
// pixels copies them first.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// How a pixel is laid out. Copied as one block by the codecs' GetPixelFormat,
// SetPixelFormat and SetImage. Channels are in the order red, green, blue,
// alpha; `bits` of 0 means the channel is absent.
struct PixelFormat {
    uint32_t masks[4] = {0, 0, 0, 0};
    uint8_t shifts[4] = {0, 0, 0, 0};
    uint8_t bits[4] = {0, 0, 0, 0};
    uint16_t indexed = 0; // non-zero for a palette image
    uint16_t paletteCount = 0;
    uint16_t bitsPerPixel = 0;
    uint16_t bytesPerPixel = 0;
};

// A named integer setting of an image, such as "compression_quality" for the
// JPEG writer.
struct ImageAttribute {
    int32_t value = 0;
    uint8_t isSet = 0;
    uint8_t flag = 0; // kept with the entry, not used
    std::string name;
};

constexpr int32_t kImageAttributeCapacity = 16;

enum ImageOwnership : uint32_t {
    kOwnsPixels = 1u << 0,
    kOwnsPalette = 1u << 1,
    kOwnsExtra = 1u << 2,
};

struct ImageData {
    ImageData() = default;
    ~ImageData();
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    std::array<ImageAttribute, kImageAttributeCapacity> attributes;
    int32_t attributeCount = 0;
    uint32_t ownership = 0;
    PixelFormat format;
    uint8_t* pixels = nullptr;
    uint32_t* palette = nullptr; // paletteCount entries: bytes R, G, B, unused
    uint8_t* extra = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t extraSize = 0;
};

// Frees the owned buffers, clears the whole record and allocates the pixels
// (width x height x bytesPerPixel bytes), a palette when paletteCount is
// non-zero and an extra block when extraSize is non-zero; sets bitsPerPixel
// to 8 x bytesPerPixel. False, with the record cleared, for a negative size
// or when memory runs out; nothing is allocated beyond what the image size
// caps of image_limits.h allow.
bool AllocateImage(ImageData* image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t paletteCount,
                   int32_t extraSize);

// Frees the owned buffers and clears the whole record.
void FreeImage(ImageData* image);

// The entry named `name`, or null.
const ImageAttribute* FindImageAttribute(const ImageData& image, const char* name);
// Sets (or adds) the entry; false when the table is full.
bool SetImageAttribute(ImageData* image, const char* name, int32_t value);

// The byte count of an image's pixel rows.
inline size_t ImagePixelBytes(const ImageData& image)
{
    return static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * image.format.bytesPerPixel;
}
