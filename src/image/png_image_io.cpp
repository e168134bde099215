// PNG through libpng 1.6; see png_image_io.h.
//
// libpng aborts the process when an error handler returns, so the handler
// leaves by png_longjmp to the jump buffer that each operation sets before
// it calls libpng. Those frames hold nothing with a destructor; the row
// pointers live in the codec and are freed on every path.
#include "image/png_image_io.h"

#include "image/image_limits.h"
#include "stream/stream_handle.h"

#include <png.h>

#include <cstdlib>

namespace {

// Ancillary chunks larger than this are not kept in memory.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// The ancillary chunks the reader has no use for (it needs only tRNS).
// libpng skips them unread instead of allocating what their length claims:
// its sPLT handler, for one, allocates the claimed length before reading.
constexpr png_byte kIgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kIgnoredChunkCount = sizeof kIgnoredChunks / 5;

} // namespace

struct PNGImageIO::Library {
    PNGImageIO* codec = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    uint16_t bytesPerPixel = 0; // what the reader delivers
    png_bytep* rows = nullptr;
};

namespace {

using Library = PNGImageIO::Library;

[[noreturn]] void LeaveLibrary(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* lib = static_cast<Library*>(png_get_io_ptr(png));
    if (length > UINT32_MAX || StreamRead(data, 1, static_cast<uint32_t>(length), lib->codec->input) != length) {
        png_error(png, "the data ends early");
    }
}

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* lib = static_cast<Library*>(png_get_io_ptr(png));
    if (length > UINT32_MAX || StreamWrite(data, 1, static_cast<uint32_t>(length), lib->codec->output) != length) {
        png_error(png, "the output takes no more bytes");
    }
}

// The handle layer does not buffer: nothing to flush. (Without a flush
// function libpng would take the handle for a FILE.)
void FlushNothing(png_structp) {}

void SetByteFormat(PixelFormat* format, uint16_t bytesPerPixel)
{
    *format = PixelFormat{};
    for (int c = 0; c < 4; ++c) {
        format->masks[c] = 0xFFu << (8 * c);
        format->shifts[c] = static_cast<uint8_t>(8 * c);
    }
    format->bits[0] = format->bits[1] = format->bits[2] = 8;
    if (bytesPerPixel == 4) {
        format->bits[3] = 8;
    } else {
        format->masks[3] = 0;
    }
    format->bytesPerPixel = bytesPerPixel;
    format->bitsPerPixel = static_cast<uint16_t>(8 * bytesPerPixel);
}

bool ValidBits(const PixelFormat& format, int channels)
{
    for (int c = 0; c < channels; ++c) {
        if (format.bits[c] == 0 || format.bits[c] > 8) {
            return false;
        }
    }
    return true;
}

// The colour type that stores the image's pixels, or -1 when none does.
int ColorTypeFor(const ImageData& image)
{
    const PixelFormat& f = image.format;
    if (f.indexed) {
        const bool storable = f.bytesPerPixel == 1 && image.palette != nullptr && f.paletteCount > 0 &&
                              f.paletteCount <= 256;
        return storable ? PNG_COLOR_TYPE_PALETTE : -1;
    }
    return f.bytesPerPixel == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : f.bytesPerPixel == 3 ? PNG_COLOR_TYPE_RGB : -1;
}

// Runs `body`, which calls libpng; false when libpng raised an error inside
// it. Only this frame sets the jump buffer, so no caller's variables can be
// clobbered.
template <typename Body>
bool Guarded(png_structp png, Body&& body)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    body();
    return true;
}

void WriteImage(png_structp png, png_infop info, const ImageData& image, int type)
{
    const PixelFormat& f = image.format;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_color entries[256];
        const auto* bytes = reinterpret_cast<const uint8_t*>(image.palette);
        for (int i = 0; i < f.paletteCount; ++i) {
            entries[i] = png_color{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2]};
        }
        png_set_PLTE(png, info, entries, f.paletteCount);
    }
    // Significant bits, when the format gives them for every channel it has.
    const int channels = type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    const bool shift = type != PNG_COLOR_TYPE_PALETTE && ValidBits(f, channels);
    png_color_8 bits{};
    if (shift) {
        bits.red = f.bits[0];
        bits.green = f.bits[1];
        bits.blue = f.bits[2];
        bits.alpha = channels == 4 ? f.bits[3] : 0;
        png_set_sBIT(png, info, &bits);
    }
    png_write_info(png, info);
    if (shift && (bits.red < 8 || bits.green < 8 || bits.blue < 8 || (channels == 4 && bits.alpha < 8))) {
        png_set_shift(png, &bits);
    }
    png_set_packing(png);
    const size_t rowBytes = static_cast<size_t>(image.width) * f.bytesPerPixel;
    for (int32_t y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels + rowBytes * static_cast<size_t>(y));
    }
    png_write_end(png, info);
}

} // namespace

PNGImageIO::PNGImageIO()
    : lib(std::make_unique<Library>())
{
    lib->codec = this;
}

PNGImageIO::~PNGImageIO()
{
    PNGImageIO::Close();
}

void PNGImageIO::DestroyStructures()
{
    if (lib->png != nullptr) {
        if (lib->writing) {
            png_destroy_write_struct(&lib->png, &lib->info);
        } else {
            png_destroy_read_struct(&lib->png, &lib->info, nullptr);
        }
    }
    lib->png = nullptr;
    lib->info = nullptr;
    std::free(lib->rows);
    lib->rows = nullptr;
}

bool PNGImageIO::CreateStructures(bool writing)
{
    Library& l = *lib;
    l.writing = writing;
    l.png = writing ? png_create_write_struct(PNG_LIBPNG_VER_STRING, &l, LeaveLibrary, IgnoreWarning)
                    : png_create_read_struct(PNG_LIBPNG_VER_STRING, &l, LeaveLibrary, IgnoreWarning);
    l.info = l.png != nullptr ? png_create_info_struct(l.png) : nullptr;
    if (l.info == nullptr) {
        DestroyStructures();
        return false;
    }
    return true;
}

void PNGImageIO::Close()
{
    DestroyStructures();
    MImageIO::Close();
}

bool PNGImageIO::OpenReader(const void* source, int32_t fromMemory, uint32_t size)
{
    if (!OpenInput(source, fromMemory, size)) {
        return false;
    }
    Library& l = *lib;
    if (!CreateStructures(false)) {
        return false;
    }
    if (setjmp(png_jmpbuf(l.png)) != 0) {
        DestroyStructures();
        return false;
    }
    png_set_user_limits(l.png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(l.png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(l.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(l.png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
    png_set_read_fn(l.png, &l, ReadData);
    png_read_info(l.png, l.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(l.png, l.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    if (!ImageSizeAllowed(w, h)) {
        png_error(l.png, "the image is larger than the size caps");
    }
    width = w;
    height = h;
    bitDepth = depth;
    colorType = type;
    interlaceType = interlace;

    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(l.png, l.info, PNG_INFO_tRNS) != 0;
    // Palettes, low-depth grey and tRNS to 8-bit channels (tRNS as alpha);
    // low-depth grey is scaled to the whole range (a 1-bit white is 255).
    png_set_expand(l.png);
    png_set_strip_16(l.png);
    png_set_packing(l.png);
    png_set_gray_to_rgb(l.png);
    png_set_interlace_handling(l.png);
    png_read_update_info(l.png, l.info);
    l.bytesPerPixel = alpha ? 4 : 3;
    if (png_get_rowbytes(l.png, l.info) != size_t{w} * l.bytesPerPixel) {
        png_error(l.png, "the transformed rows are not 8-bit RGB or RGBA");
    }
    open = 1;
    reading = 1;
    return true;
}

uint32_t PNGImageIO::Read()
{
    if (!open || !reading || lib->png == nullptr) {
        return 0;
    }
    Library& l = *lib;
    if (setjmp(png_jmpbuf(l.png)) != 0) {
        DestroyStructures();
        FreeImage(&image);
        return 0;
    }
    if (!AllocateImage(&image, static_cast<int32_t>(width), static_cast<int32_t>(height), l.bytesPerPixel, 0, 0) ||
        image.pixels == nullptr) {
        png_error(l.png, "out of memory");
    }
    SetByteFormat(&image.format, l.bytesPerPixel);
    l.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (l.rows == nullptr) {
        png_error(l.png, "out of memory");
    }
    const size_t rowBytes = size_t{width} * l.bytesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        l.rows[y] = image.pixels + rowBytes * y;
    }
    png_read_image(l.png, l.rows);
    png_read_end(l.png, nullptr);
    DestroyStructures();
    return StreamTell(input) - inputStart;
}

bool PNGImageIO::OpenWriter(void* target, int32_t fromMemory, uint32_t size)
{
    if (!OpenOutput(target, fromMemory, size, "wb")) {
        return false;
    }
    Library& l = *lib;
    if (!CreateStructures(true)) {
        return false;
    }
    png_set_write_fn(l.png, &l, WriteData, FlushNothing);
    open = 1;
    reading = 0;
    return true;
}

uint32_t PNGImageIO::Write()
{
    if (!open || reading || lib->png == nullptr || image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        return 0;
    }
    const int type = ColorTypeFor(image);
    if (type < 0) {
        return 0;
    }
    Library& l = *lib;
    const uint32_t start = StreamTell(output);
    if (!Guarded(l.png, [&] { WriteImage(l.png, l.info, image, type); })) {
        DestroyStructures();
        return 0;
    }
    DestroyStructures();
    return StreamTell(output) - start;
}
