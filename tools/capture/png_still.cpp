/*
 * Turns pixels read from GL into a PNG in memory, then passes the bytes to the atomic writer. The
 * read flips the rows, so the encoder can take them in order from the top. libpng pushes its
 * output through a callback into a vector and reports errors by a long jump; one sink object
 * serves both. Failures come back as text, and when encoding fails WritePngFile returns before
 * anything is written.
 */
#include "png_still.h"

#include "app/render_target.h"
#include "atomic_file.h"

#include <png.h>

#include <cstring>

RgbImage ReadBackBuffer(int32_t width, int32_t height)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    ReadPicturePixels(width, height, bottomUp.data());
    image.pixels.resize(bottomUp.size());
    for (int32_t y = 0; y < height; ++y) {
        // With a height of 3, row 0 comes from row 2 of the buffer, row 1 from row 1 and row 2
        // from row 0.
        std::memcpy(image.pixels.data() + row * static_cast<size_t>(y),
                    bottomUp.data() + row * static_cast<size_t>(height - 1 - y), row);
    }
    return image;
}

namespace {

// The error text is a fixed array, so OnError makes no string whose destructor the jump would
// skip; a longer message is cut to 255 characters.
struct PngSink {
    std::vector<uint8_t>* bytes;
    char error[256];
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

// The vector needs no flushing, but given a null pointer libpng would use its own flush, which
// expects a FILE.
void Flush(png_structp) {}

// libpng aborts when an error handler returns: leave through the jump
// buffer that EncodePng set.
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->error, sizeof sink->error, "%s", message != nullptr ? message : "libpng error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace

std::string EncodePng(const RgbImage& image, std::vector<uint8_t>* png)
{
    png->clear();
    // The row pointers below rely on this size: a 4 x 2 image must hold exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return "the image has no pixels or the wrong number of them";
    }
    PngSink sink{png, {}};
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(image.pixels.data() + y * static_cast<size_t>(image.width) * 3);
    }
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (writer == nullptr) return "cannot create a PNG writer";
    png_infop info = png_create_info_struct(writer);
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        return "cannot create a PNG writer";
    }
    // Nothing with a destructor is made between here and the calls that may
    // jump back.
    if (setjmp(png_jmpbuf(writer)) != 0) {
        png_destroy_write_struct(&writer, &info);
        // Part of the file may have been appended before the error; the caller gets an empty
        // vector instead.
        png->clear();
        return sink.error;
    }
    png_set_write_fn(writer, &sink, AppendBytes, Flush);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(writer, info, rows.data());
    png_write_png(writer, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&writer, &info);
    return {};
}

std::string WritePngFile(const std::string& path, const RgbImage& image)
{
    std::vector<uint8_t> png;
    std::string error = EncodePng(image, &png);
    if (!error.empty()) return "cannot encode " + path + ": " + error;
    return tool_files::WriteFileAtomically(path, png);
}
