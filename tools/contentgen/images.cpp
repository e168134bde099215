/*
 * Computes pictures pixel by pixel and encodes them in memory as PNG or JPEG. Each generator takes
 * a zeroed buffer from Blank and fills it through Put; colours stay doubles until Put rounds them
 * to bytes, so shading may overshoot 0..1 and is clamped there. The noise, tile and cloud textures
 * draw on TiledNoise, whose opposite edges match. EncodePicture only fills a byte vector; writing
 * the file is left to its caller.
 */
#include "images.h"

#include "noise.h"
#include "text_raster.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// `t` is not clamped: 0 gives `a`, 1 gives `b`, and values outside go past them, so callers keep
// it in 0..1.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint8_t Byte(double v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

Picture Blank(int width, int height, int channels)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels), 0);
    return p;
}

// There is no bounds check: x and y must lie inside the picture. `alpha` is dropped for a picture
// of three channels.
void Put(Picture* p, int x, int y, Rgb c, double alpha = 1)
{
    uint8_t* px = &p->pixels[(static_cast<size_t>(y) * static_cast<size_t>(p->width) + static_cast<size_t>(x)) *
                             static_cast<size_t>(p->channels)];
    px[0] = Byte(c.r);
    px[1] = Byte(c.g);
    px[2] = Byte(c.b);
    if (p->channels == 4) px[3] = Byte(alpha);
}

// Noise that repeats every `period` lattice cells (a whole number), so a
// texture made of it tiles: the four wrapped copies blended across the cell.
double TiledNoise(uint32_t seed, double x, double y, double period, int octaves)
{
    // x and y must lie in 0..period, or the weights leave 0..1. At x = 0 the result is the noise
    // at 0; at x = period all the weight is on the copy shifted by one period, which is the noise
    // at 0 again, so the edges meet.
    const double fx = x / period, fy = y / period;
    const double a = FractalNoise(seed, x, y, octaves), b = FractalNoise(seed, x - period, y, octaves);
    const double c = FractalNoise(seed, x, y - period, octaves),
                 d = FractalNoise(seed, x - period, y - period, octaves);
    const double top = a * (1 - fx) + b * fx, bottom = c * (1 - fx) + d * fx;
    return top * (1 - fy) + bottom * fy;
}

// libpng calls this for pieces of its output, headers included, not once per row; they are
// appended to the vector given to png_set_write_fn.
void WritePngRow(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

} // namespace

bool ParseRgb(const std::string& text, Rgb* color)
{
    if (text.size() != 7 || text[0] != '#') return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
    // strtoul stops at the first character that is no hex digit, so "#12G456" is refused here,
    // with *color untouched.
    if (*end != '\0') return false;
    const auto channel = [&](int shift) { return static_cast<int>((v >> shift) & 0xFF) / 255.0; };
    *color = {channel(16), channel(8), channel(0)};
    return true;
}

Picture NoisePicture(int size, double scale, uint32_t seed, Rgb low, Rgb high)
{
    Picture p = Blank(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double n = TiledNoise(seed, x * scale / size, y * scale / size, scale, 5);
            // Stretches the contrast: noise of 0.25 or less gives `low`, 0.75 or more gives
            // `high`.
            Put(&p, x, y, Mix(low, high, std::clamp((n - 0.25) * 2, 0.0, 1.0)));
        }
    }
    return p;
}

Picture GradientPicture(int width, int height, Rgb top, Rgb middle, Rgb bottom)
{
    Picture p = Blank(width, height, 3);
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 lets the last row reach `bottom`; of five rows, row 1 has t =
        // 0.25, halfway from `top` to `middle`. A single row is `top`.
        const double t = height > 1 ? double(y) / (height - 1) : 0;
        const Rgb c = t < 0.5 ? Mix(top, middle, t * 2) : Mix(middle, bottom, (t - 0.5) * 2);
        for (int x = 0; x < width; ++x) Put(&p, x, y, c);
    }
    return p;
}

Picture TilesPicture(int size, int tiles, Rgb face, Rgb joint, uint32_t seed)
{
    Picture p = Blank(size, size, 3);
    const double cell = double(size) / tiles;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int tx = static_cast<int>(x / cell), ty = static_cast<int>(y / cell);
            const double u = x - tx * cell, v = y - ty * cell;
            // The joint lies only on the left and top of a tile, two pixels wide; the other edges
            // get theirs from the next tile, or the next copy of the texture.
            const bool inJoint = u < 2 || v < 2;
            // One value per tile, so the whole tile shifts together: a lattice value of 0.5 gives
            // 0.85 + 0.15 = 1, the plain face colour.
            const double shade = 0.85 + 0.3 * LatticeValue(seed, tx % tiles, ty % tiles);
            const double grain = 0.9 + 0.2 * TiledNoise(seed + 1, x * 16.0 / size, y * 16.0 / size, 16, 3);
            const Rgb c = inJoint ? joint : Rgb{face.r * shade * grain, face.g * shade * grain, face.b * shade * grain};
            Put(&p, x, y, c);
        }
    }
    return p;
}

Picture CloudsPicture(int size, int frame, int frames, double drift, Rgb sky, Rgb cloud, uint32_t seed)
{
    Picture p = Blank(size, size, 3);
    // With drift 4 and 8 frames, frame 2 is shifted by 1 cell and the last, frame 7, by 3.5; one
    // more step would be 4, which is frame 0 again.
    const double period = 4, shift = drift * frame / frames;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double fx = x * period / size + shift, fy = y * period / size;
            // The shift can carry fx past the period, outside the range TiledNoise blends over, so
            // fmod wraps it: 3 + 1 becomes 0.
            const double n = TiledNoise(seed, std::fmod(fx, period), fy, period, 5);
            Put(&p, x, y, Mix(sky, cloud, std::clamp((n - 0.45) * 3, 0.0, 1.0)));
        }
    }
    return p;
}

bool SkyFacePicture(const std::string& face, int size, Rgb zenith, Rgb horizon, uint32_t seed, Picture* picture)
{
    // The direction through each pixel, with the face conventions of GL cube maps.
    const auto direction = [&](double s, double t, double* d) {
        if (face == "px") {
            d[0] = 1;
            d[1] = -t;
            d[2] = -s;
        } else if (face == "nx") {
            d[0] = -1;
            d[1] = -t;
            d[2] = s;
        } else if (face == "py") {
            d[0] = s;
            d[1] = 1;
            d[2] = t;
        } else if (face == "ny") {
            d[0] = s;
            d[1] = -1;
            d[2] = -t;
        } else if (face == "pz") {
            d[0] = s;
            d[1] = -t;
            d[2] = 1;
        } else if (face == "nz") {
            d[0] = -s;
            d[1] = -t;
            d[2] = -1;
        } else
            return false;
        return true;
    };
    *picture = Blank(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double d[3];
            // Samples at pixel centres: of four pixels the first lies at -0.75 and the last at
            // 0.75. An unknown face name fails here, when *picture is already a blank one.
            if (!direction((x + 0.5) * 2 / size - 1, (y + 0.5) * 2 / size - 1, d)) return false;
            // 1 is straight up and -1 straight down. One component of d is always 1 or -1, so the
            // length is never zero.
            const double up = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // The square root makes the colour change fastest near the horizon: up = 0.25 is
            // already halfway to `zenith`.
            Rgb c = up >= 0 ? Mix(horizon, zenith, std::sqrt(up)) : Mix(horizon, Rgb{0.02, 0.02, 0.04}, std::sqrt(-up));
            const int64_t cellX = x / 3, cellY = y / 3;
            // Pixels of a 3 by 3 block share one value, so a star is a block. Both letters of the
            // face name go into the seed, which gives each face a seed of its own.
            const double star = LatticeValue(seed + static_cast<uint32_t>(face[1]) * 31u +
                                                 static_cast<uint32_t>(face[0]),
                                             static_cast<int32_t>(cellX), static_cast<int32_t>(cellY));
            if (up > 0.05 && star > 0.994) c = Mix(c, Rgb{1, 1, 0.95}, 0.9);
            Put(picture, x, y, c);
        }
    }
    return true;
}

bool TextPicture(const std::string& fontPath, const std::string& text, int pixels, int margin, Rgb color,
                 Picture* picture, std::string* error)
{
    TextCoverage raster;
    if (!RasteriseText(fontPath, text, pixels, &raster, error)) return false;
    *picture = Blank(raster.width + 2 * margin, raster.rows + 2 * margin, 4);
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            const int gx = x - margin, gy = y - margin;
            const bool inside = gx >= 0 && gx < raster.width && gy >= 0 && gy < raster.rows;
            const double a = inside ? raster.coverage[static_cast<size_t>(gy * raster.width + gx)] / 255.0 : 0;
            // Pixels without a glyph keep the text colour at alpha 0, so filtering across an edge
            // blends no black into it.
            Put(picture, x, y, color, a);
        }
    }
    return true;
}

// PNG output is appended to *bytes while JPEG output replaces it, so pass an empty vector. The
// extension is matched by case: .PNG is refused.
bool EncodePicture(const Picture& picture, const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    const auto endsWith = [&](const char* suffix) {
        const std::string s = suffix;
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    const size_t stride = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.channels);
    if (endsWith(".png")) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so
        // failures in the calls below are cleaned up here.
        if (info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            *error = "libpng cannot write " + path;
            return false;
        }
        png_set_write_fn(png, bytes, WritePngRow, nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                     picture.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < picture.height; ++y) {
            png_write_row(png, const_cast<png_bytep>(&picture.pixels[static_cast<size_t>(y) * stride]));
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    }
    if (endsWith(".jpg") || endsWith(".jpeg")) {
        if (picture.channels != 3) {
            *error = "a JPEG file has no alpha: " + path;
            return false;
        }
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr jerr{};
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        // libjpeg allocates the buffer and may move it as it grows; out and outSize are final only
        // after jpeg_finish_compress, and freeing the buffer is left to this function.
        jpeg_mem_dest(&cinfo, &out, &outSize);
        cinfo.image_width = static_cast<JDIMENSION>(picture.width);
        cinfo.image_height = static_cast<JDIMENSION>(picture.height);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // Needs in_color_space set first, and comes before jpeg_set_quality, whose setting it
        // would reset.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(&picture.pixels[cinfo.next_scanline * stride]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        bytes->assign(out, out + outSize);
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return true;
    }
    *error = "the output must end in .png, .jpg or .jpeg: " + path;
    return false;
}
