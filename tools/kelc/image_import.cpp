// Reading images for kelc; see image_import.h.
#include "image_import.h"

#include "image/image.h"
#include "read_file.h"

#include <cerrno>
#include <cstring>

// Turns a PNG or JPEG into tightly packed pixels in two stages: the whole file is read into
// memory, then DecodeImage checks its size and format before it decodes. `image` is written only
// after the last check, so a failed call leaves it as it was and puts the reason in `error`.
bool ImportImage(const std::string& path, ImportedImage* image, std::string* error)
{
    const std::optional<std::vector<uint8_t>> bytes = tool_files::ReadWholeFile(path);
    if (!bytes) {
        *error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    return DecodeImage(bytes->data(), bytes->size(), path, image, error);
}

bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& path, ImportedImage* image, std::string* error)
{
    // The readers take a 32-bit length; a larger size would be cut short by the casts below.
    if (size > UINT32_MAX) {
        *error = path + ": too large for an image";
        return false;
    }
    // The texture path's calls, on the bytes in memory.
    ImageIOPtr codec(OpenImageReader(bytes, 1, static_cast<uint32_t>(size)));
    const bool known = PNGFormat().Probe(bytes, 1, static_cast<uint32_t>(size)) ||
                       JPEGFormat().Probe(bytes, 1, static_cast<uint32_t>(size));
    if (!known) {
        *error = path + ": not a PNG or JPEG image";
        return false;
    }
    if (!codec || codec->Reset(0) != 1 || codec->Read() == 0) {
        *error = path + ": the image cannot be decoded: it is broken, a CMYK JPEG, or larger than the readers take (" +
                 std::to_string(kMaxImageSide) + " pixels a side, " + std::to_string(ImagePixelBudget()) + " in all)";
        return false;
    }
    const ImageData& data = *codec->GetImage();
    image->width = data.width;
    image->height = data.height;
    image->bytesPerPixel = data.format.bytesPerPixel;
    // The pixels are reached through `codec`, which ends with this call, so they are copied out.
    image->pixels.assign(data.pixels, data.pixels + ImagePixelBytes(data));
    return true;
}
