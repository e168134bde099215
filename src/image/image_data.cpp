// ImageData buffers and attributes; see image_data.h.
#include "image/image_data.h"

#include "image/image_limits.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bytes per pixel beyond this would be no image format the codecs know.
constexpr int32_t kMaxBytesPerPixel = 16;
// The largest value that the 16-bit paletteCount of PixelFormat can hold, so the cast at the end
// of AllocateImage loses nothing.
constexpr int32_t kMaxPaletteCount = 65535;

// Forgets the buffer pointers without freeing them, so FreeImage has to release the owned ones
// first.
void ClearRecord(ImageData* image)
{
    image->attributes.fill(ImageAttribute{});
    image->attributeCount = 0;
    image->ownership = 0;
    image->format = PixelFormat{};
    image->pixels = nullptr;
    image->palette = nullptr;
    image->extra = nullptr;
    image->width = 0;
    image->height = 0;
    image->extraSize = 0;
}

} // namespace

ImageData::~ImageData()
{
    FreeImage(this);
}

// Frees only buffers whose ownership bit is set. Clearing the record afterwards resets the bits,
// so a second call, such as the destructor's, frees nothing twice.
void FreeImage(ImageData* image)
{
    if (image->ownership & kOwnsPixels) {
        std::free(image->pixels);
    }
    if (image->ownership & kOwnsPalette) {
        std::free(image->palette);
    }
    if (image->ownership & kOwnsExtra) {
        std::free(image->extra);
    }
    ClearRecord(image);
}

bool AllocateImage(ImageData* image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t paletteCount,
                   int32_t extraSize)
{
    // Runs before the checks, so a refused request also leaves an empty record. Attributes are
    // lost here too; set them after allocating.
    FreeImage(image);
    if (width < 0 || height < 0 || bytesPerPixel < 0 || bytesPerPixel > kMaxBytesPerPixel || paletteCount < 0 ||
        paletteCount > kMaxPaletteCount || extraSize < 0) {
        return false;
    }
    // ImageSizeAllowed refuses zero sides, so they skip it: an empty image succeeds with pixels
    // left null, and callers that need pixels must test the pointer.
    if (width > 0 && height > 0 && !ImageSizeAllowed(width, height)) {
        return false;
    }
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
    if (pixelBytes > 0) {
        // Pixels start uninitialised, while the palette and extra block start zeroed.
        image->pixels = static_cast<uint8_t*>(std::malloc(pixelBytes));
        if (image->pixels == nullptr) {
            return false;
        }
        // Set at once, so that FreeImage releases the pixels if a later allocation fails.
        image->ownership |= kOwnsPixels;
    }
    if (paletteCount > 0) {
        image->palette = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(paletteCount), 4));
        if (image->palette == nullptr) {
            FreeImage(image);
            return false;
        }
        image->ownership |= kOwnsPalette;
    }
    if (extraSize > 0) {
        image->extra = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(extraSize), 1));
        if (image->extra == nullptr) {
            FreeImage(image);
            return false;
        }
        image->ownership |= kOwnsExtra;
    }
    image->width = width;
    image->height = height;
    image->extraSize = extraSize;
    image->format.paletteCount = static_cast<uint16_t>(paletteCount);
    image->format.bytesPerPixel = static_cast<uint16_t>(bytesPerPixel);
    image->format.bitsPerPixel = static_cast<uint16_t>(8 * bytesPerPixel);
    return true;
}

const ImageAttribute* FindImageAttribute(const ImageData& image, const char* name)
{
    for (int32_t i = 0; i < image.attributeCount; ++i) {
        if (image.attributes[i].name == name) {
            return &image.attributes[i];
        }
    }
    return nullptr;
}

bool SetImageAttribute(ImageData* image, const char* name, int32_t value)
{
    ImageAttribute* entry = const_cast<ImageAttribute*>(FindImageAttribute(*image, name));
    if (entry == nullptr) {
        // Only a new name needs a free entry; with 16 entries in use, an existing name can still
        // be updated.
        if (image->attributeCount >= kImageAttributeCapacity) {
            return false;
        }
        entry = &image->attributes[image->attributeCount++];
        entry->name = name;
    }
    entry->value = value;
    entry->isSet = 1;
    return true;
}
