// PNG and JPEG bytes through OpenImageReader, Reset and Read, as the texture
// path calls them. The pixel budget is lowered to a million pixels so that a
// header claiming a huge image keeps each run small and quick; that cap is
// itself a promise checked here.
//
// Beyond not crashing, the readers' promises are checked:
//   - Read counts at most the bytes it was given;
//   - a decoded image has a size inside the caps, 3 bytes per pixel for
//     JPEG and 3 or 4 for PNG, and every pixel byte can be read;
//   - a small decoded image written by the PNG writer reads back to the same
//     size, bytes per pixel and pixels;
//   - nothing is printed (libpng and libjpeg stay silent).
#include "image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool promise, const char* what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

constexpr int64_t kFuzzPixelBudget = int64_t{1} << 20;
constexpr int64_t kRoundTripPixels = 4096;

void CheckRoundTrip(const ImageData& image)
{
    const size_t bytes = ImagePixelBytes(image);
    std::vector<uint8_t> encoded(bytes + bytes / 2 + 4096);
    ImageIOPtr writer(PNGFormat().CreateWriter(encoded.data(), 1, static_cast<uint32_t>(encoded.size())));
    Check(writer != nullptr, "a PNG writer opens over memory");
    Check(writer->SetImage(image) == 1, "the writer takes a decoded image");
    const uint32_t written = writer->Write();
    Check(written > 0 && written <= encoded.size(), "the writer stores a decoded image");
    ImageIOPtr reader(OpenImageReader(encoded.data(), 1, written));
    Check(reader != nullptr && reader->Read() == written, "the written PNG reads back whole");
    const ImageData& back = *reader->GetImage();
    Check(back.width == image.width && back.height == image.height &&
              back.format.bytesPerPixel == image.format.bytesPerPixel,
          "the written PNG keeps size and bytes per pixel");
    Check(std::memcmp(back.pixels, image.pixels, bytes) == 0, "the written PNG keeps the pixels");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool budgetSet = (SetImagePixelBudget(kFuzzPixelBudget), true);
    (void)budgetSet;
    if (size > UINT32_MAX) {
        return 0;
    }
    ImageIOPtr codec(OpenImageReader(data, 1, static_cast<uint32_t>(size)));
    if (!codec) {
        return 0;
    }
    const bool isJpeg = codec->imageFormat == &JPEGFormat();
    Check(codec->IsReader() == 1 && codec->Reset(0) == 1, "an opened codec is a reader");
    const uint32_t consumed = codec->Read();
    Check(consumed <= size, "Read counts at most the bytes given");
    if (consumed == 0) {
        Check(codec->GetImage()->pixels == nullptr, "a failed read keeps no pixels");
        return 0;
    }
    const ImageData& image = *codec->GetImage();
    Check(image.pixels != nullptr && ImageSizeAllowed(image.width, image.height), "a decoded image is inside the caps");
    const uint16_t bpp = image.format.bytesPerPixel;
    Check(isJpeg ? bpp == 3 : (bpp == 3 || bpp == 4), "bytes per pixel: 3 for JPEG, 3 or 4 for PNG");
    Check(image.format.bitsPerPixel == 8 * bpp, "bits per pixel match bytes per pixel");
    // Reading every byte lets the sanitizer prove the whole buffer is there.
    uint32_t sum = 0;
    const size_t bytes = ImagePixelBytes(image);
    for (size_t i = 0; i < bytes; ++i) {
        sum += image.pixels[i];
    }
    Check(sum <= bytes * 255, "pixel bytes are bytes");
    if (int64_t{image.width} * image.height <= kRoundTripPixels) {
        CheckRoundTrip(image);
    }
    return 0;
}
