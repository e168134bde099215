// The demo's procedural images: RGB or RGBA pixels, rows top first, written
// as PNG (libpng) or JPEG (libjpeg, quality 90) by the output's extension.
// Every image is fixed by its parameters (noise by its seed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    double r = 0, g = 0, b = 0; // 0..1
};

// False with a reason when `text` is not #RRGGBB.
bool ParseRgb(const std::string& text, Rgb* color);

struct Picture {
    int width = 0, height = 0;
    int channels = 3; // 3 RGB, 4 RGBA
    std::vector<uint8_t> pixels;
};

// Fractal noise of field `seed`, `scale` lattice cells across, shaded from
// `low` to `high`; tileable when `scale` is whole.
Picture NoisePicture(int size, double scale, uint32_t seed, Rgb low, Rgb high);

// A vertical gradient from `top` through `middle` (at half height) to
// `bottom`.
Picture GradientPicture(int width, int height, Rgb top, Rgb middle, Rgb bottom);

// `tiles` by `tiles` stone tiles of `face` with joints of `joint`, each
// tile's shade varied a little by noise of field `seed`.
Picture TilesPicture(int size, int tiles, Rgb face, Rgb joint, uint32_t seed);

// Frame `frame` of `frames` of drifting clouds over `sky`: the noise field
// (four lattice cells across, tiling) moves `drift` cells across the frames.
// A drift of 4 leads the last frame back to the first; a smaller one suits
// an animation that plays back and forth.
Picture CloudsPicture(int size, int frame, int frames, double drift, Rgb sky, Rgb cloud, uint32_t seed);

// One face of a night sky cube map ("px", "nx", "py", "ny", "pz", "nz"):
// `zenith` overhead, `horizon` at the horizon, darker below, with stars
// of field `seed`.
bool SkyFacePicture(const std::string& face, int size, Rgb zenith, Rgb horizon, uint32_t seed, Picture* picture);

// `text` set in the font at `pixels` pixels, `color` with the glyphs'
// coverage as alpha, on a transparent field with a margin of `margin`.
bool TextPicture(const std::string& fontPath, const std::string& text, int pixels, int margin, Rgb color,
                 Picture* picture, std::string* error);

// The file's bytes: PNG for a name ending in .png, JPEG for .jpg or .jpeg.
bool EncodePicture(const Picture& picture, const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
