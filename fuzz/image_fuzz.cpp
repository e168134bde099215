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
//   - in a sanitizer build, no single allocation made while an input is
//     decoded (by our code, libpng or libjpeg) exceeds kLargestAllocation:
//     what a header or a chunk claims is never allocated on trust.
#include "image/image.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOLVEX_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVEX_MALLOC_HOOKS 1
#endif
#endif
#ifdef TOLVEX_MALLOC_HOOKS
// The sanitizer runtime's hook interface (gcc and clang both provide it;
// gcc ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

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

// The pixels of a budget image (4 MB), libjpeg's working memory within its
// limit (24 MB), libpng's chunks (8 MB): nothing legitimate is larger.
constexpr size_t kLargestAllocation = size_t{32} << 20;

size_t largestAllocation = 0;

#ifdef TOLVEX_MALLOC_HOOKS
void NoteAllocation(const volatile void*, size_t size)
{
    if (size > largestAllocation) {
        largestAllocation = size;
    }
}

void NoteFree(const volatile void*) {}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
#endif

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
    largestAllocation = 0;
    ImageIOPtr codec(OpenImageReader(data, 1, static_cast<uint32_t>(size)));
    Check(largestAllocation <= kLargestAllocation, "set-up allocates nothing a header merely claims");
    if (!codec) {
        return 0;
    }
    const bool isJpeg = codec->imageFormat == &JPEGFormat();
    Check(codec->IsReader() == 1 && codec->Reset(0) == 1, "an opened codec is a reader");
    const uint32_t consumed = codec->Read();
    Check(largestAllocation <= kLargestAllocation, "Read allocates nothing a header merely claims");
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
