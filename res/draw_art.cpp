// draw_art: draws the program's own pictures and writes them as a C++ source
// of RGBA arrays (see embedded_images.h). Run by the build:
//   draw_art OUT.cpp [ICON.png]
//
// ICON.png, when given, gets icon 127 as a PNG file for the desktop's icon
// theme.
//
// Bitmap 131 is the setup dialog's banner: a dusk sky over hills and a glowing
// grid, with a striped sun. Icon 127 is the same sun on a dark tile. Both are
// pure functions of the pixel position, so every build draws the same bytes.
#include "images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
    Picture(int w, int h)
        : width(w)
        , height(h)
        , rgba(static_cast<size_t>(w * h * 4), 0)
    {
    }
    void Set(int x, int y, Rgb c, float alpha = 1.0f)
    {
        uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
        p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
        p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
        p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        p[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    }
};

// A small integer hash: stars without a random generator.
uint32_t Hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

const Rgb kNight{0.04f, 0.03f, 0.16f};
const Rgb kViolet{0.36f, 0.10f, 0.45f};
const Rgb kEmber{1.00f, 0.45f, 0.25f};
const Rgb kSunTop{1.00f, 0.88f, 0.35f};
const Rgb kSunBottom{1.00f, 0.25f, 0.55f};
const Rgb kHill{0.10f, 0.03f, 0.18f};
const Rgb kGround{0.05f, 0.01f, 0.10f};
const Rgb kGrid{0.20f, 0.95f, 1.00f};

// The striped sun: its colour at (dx, dy) from its centre, radius r; the
// alpha is 0 outside the disc and in the gaps of its lower half.
Rgb Sun(float dx, float dy, float r, float* alpha)
{
    float d = std::sqrt(dx * dx + dy * dy);
    *alpha = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
    float v = (dy + r) / (2 * r); // 0 at the top, 1 at the bottom
    if (v > 0.5f) {
        // Gaps that widen toward the bottom.
        float band = std::fmod((v - 0.5f) * 9.0f, 1.0f);
        float gap = 0.12f + (v - 0.5f) * 1.2f;
        if (band < gap) *alpha = 0;
    }
    return Mix(kSunTop, kSunBottom, v);
}

Picture DrawBanner(int width, int height)
{
    Picture picture(width, height);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float horizon = fh * 0.62f;
    const float sunX = fw * 0.5f, sunY = horizon - fh * 0.20f, sunR = fh * 0.30f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            Rgb c;
            if (fy < horizon) {
                float t = fy / horizon;
                c = t < 0.6f ? Mix(kNight, kViolet, t / 0.6f) : Mix(kViolet, kEmber, (t - 0.6f) / 0.4f);
                if (t < 0.7f && Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) % 211 == 0) {
                    c = Mix(c, Rgb{1, 1, 1}, 0.9f - t);
                }
                float a = 0;
                Rgb sun = Sun(fx - sunX, fy - sunY, sunR, &a);
                c = Mix(c, sun, a);
                // Two rows of hills in front of the sun.
                float far = horizon -
                            fh * (0.07f + 0.04f * std::sin(fx * 0.021f) + 0.025f * std::sin(fx * 0.057f + 1.3f));
                float nearHill = horizon - fh * (0.025f + 0.03f * std::sin(fx * 0.013f + 2.0f) * std::sin(fx * 0.031f));
                if (fy > far) c = Mix(c, Mix(kHill, kViolet, 0.35f), 0.9f);
                if (fy > nearHill) c = kHill;
            } else {
                // A grid on the ground in perspective: lines of constant
                // ground x meet at the sun, lines of constant depth crowd
                // toward the horizon. Widths are about a pixel on screen.
                const float band = fh - horizon;
                float depth = (fy - horizon) / band; // 0 far, 1 near
                float z = 1.0f / (depth + 0.02f);
                float u = (fx - sunX) / fh * z * 4.0f;
                float v = z * 1.2f;
                float lineZ = std::fabs(std::fmod(v, 1.0f) - 0.5f);
                float lineX = std::fabs(std::fmod(std::fabs(u) + 0.5f, 1.0f) - 0.5f);
                float widthZ = 0.6f * 1.2f * z * z / band, widthX = 0.6f * z * 4.0f / fh;
                float glow = std::max(lineZ > 0.5f - widthZ ? 1.0f : 0.0f, lineX < widthX ? 1.0f : 0.0f);
                c = Mix(kGround, kGrid, glow * (0.1f + 0.9f * depth));
                c = Mix(c, kEmber, 0.35f * (1 - depth) * (1 - depth)); // haze at the horizon
            }
            picture.Set(x, y, c);
        }
    }
    return picture;
}

Picture DrawIcon(int size)
{
    Picture picture(size, size);
    const float fs = static_cast<float>(size);
    const float half = fs * 0.5f, corner = fs * 0.18f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // A rounded tile: distance outside the rounded rectangle.
            float qx = std::max(std::fabs(fx - half) - (half - corner), 0.0f);
            float qy = std::max(std::fabs(fy - half) - (half - corner), 0.0f);
            float outside = std::sqrt(qx * qx + qy * qy) - corner;
            float tile = std::clamp(0.5f - outside, 0.0f, 1.0f);
            Rgb c = Mix(kNight, kViolet, fy / fs);
            float a = 0;
            Rgb sun = Sun(fx - half, fy - half * 1.05f, fs * 0.36f, &a);
            c = Mix(c, sun, a);
            if (fy > fs * 0.80f) c = Mix(kGround, kGrid, std::fmod(fy, 3.0f) < 1.0f ? 0.8f : 0.2f);
            picture.Set(x, y, c, tile);
        }
    }
    return picture;
}

void WriteArray(std::FILE* out, const char* name, const Picture& picture)
{
    std::fprintf(out, "const uint8_t %s[] = {", name);
    for (size_t i = 0; i < picture.rgba.size(); ++i) {
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", picture.rgba[i]);
    }
    std::fprintf(out, "\n};\n");
}

// The icon through contentgen's PNG encoder, written whole or not at all.
bool WriteIconPng(const Picture& icon, const std::string& path)
{
    ::Picture picture;
    picture.width = icon.width;
    picture.height = icon.height;
    picture.channels = 4;
    picture.pixels = icon.rgba;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodePicture(picture, path, &bytes, &error)) {
        std::fprintf(stderr, "draw_art: %s\n", error.c_str());
        return false;
    }
    const std::string temp = path + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out == nullptr || std::fclose(out) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: draw_art OUT.cpp [ICON.png]\n");
        return 2;
    }
    const auto banner = DrawBanner(513, 203);
    const auto icon = DrawIcon(48);
    if (argc == 3 && !WriteIconPng(icon, argv[2])) return 1;
    const std::string temp = std::string(argv[1]) + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (out == nullptr) {
        std::perror(temp.c_str());
        return 1;
    }
    std::fprintf(out, "// Drawn by draw_art; do not edit.\n#include \"embedded_images.h\"\n\nnamespace {\n");
    WriteArray(out, "kBannerPixels", banner);
    WriteArray(out, "kIconPixels", icon);
    std::fprintf(out,
                 "const EmbeddedImage kImages[] = {\n"
                 "    { kBitmapInvitation, %d, %d, kBannerPixels },\n"
                 "    { kIconProgram, %d, %d, kIconPixels },\n"
                 "};\n} // namespace\n\n"
                 "const EmbeddedImage* FindEmbeddedImage(int32_t id)\n{\n"
                 "    for (const EmbeddedImage& image : kImages) {\n"
                 "        if (image.id == id) return &image;\n"
                 "    }\n"
                 "    return nullptr;\n}\n",
                 banner.width, banner.height, icon.width, icon.height);
    if (std::fclose(out) != 0 || std::rename(temp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
