// JPEG decoding of a 1024 x 1024 image through the texture path's calls
// (OpenImageReader, Reset, Read, ReleaseImageIO on the bytes in memory)
// beside libjpeg-turbo decoding the same bytes alone (jpeg_mem_src, one
// scanline at a time into a buffer allocated per decode). The ratio is what
// our codec adds: the StreamHandle source manager, the format probe, the
// image record. Both decodes are checked to give the same pixels first.
#include "image.h"
#include "image_fixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSide = 1024;

// Smooth gradients with fine detail, like a photograph, at quality 90.
const std::vector<uint8_t>& SampleJpeg()
{
    static const std::vector<uint8_t> jpeg = [] {
        std::vector<uint8_t> rgb(size_t{kSide} * kSide * 3);
        uint32_t noise = 12345;
        for (uint32_t y = 0; y < kSide; ++y) {
            for (uint32_t x = 0; x < kSide; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>((noise >> 16) & 15);
                uint8_t* p = rgb.data() + (size_t{y} * kSide + x) * 3;
                p[0] = static_cast<uint8_t>(std::min(255, static_cast<int>(x / 4) + n));
                p[1] = static_cast<uint8_t>(std::min(255, static_cast<int>(128 + 100 * std::sin(x * 0.02 + y * 0.03)) + n));
                p[2] = static_cast<uint8_t>(std::min(255, static_cast<int>(y / 4) + n));
            }
        }
        return MakeJpeg(kSide, kSide, rgb, 90);
    }();
    return jpeg;
}

// libjpeg-turbo alone; the pixels in a buffer the caller frees.
uint8_t* DecodeWithLibjpeg(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct d{};
    jpeg_error_mgr error{};
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    const size_t row = size_t{d.output_width} * 3;
    auto* pixels = static_cast<uint8_t*>(std::malloc(row * d.output_height));
    while (d.output_scanline < d.output_height) {
        JSAMPROW target = pixels + row * d.output_scanline;
        jpeg_read_scanlines(&d, &target, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

bool DecodeWithImageIO(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* copy)
{
    MImageIO* codec = OpenImageReader(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
    bool ok = codec != nullptr && codec->Reset(0) == 1 && codec->Read() > 0;
    if (ok) {
        const ImageData& image = *codec->GetImage();
        benchmark::DoNotOptimize(image.pixels);
        if (copy != nullptr) {
            copy->assign(image.pixels, image.pixels + ImagePixelBytes(image));
        }
    }
    ReleaseImageIO(codec);
    return ok;
}

void CheckSamePixels()
{
    static const bool checked = [] {
        std::vector<uint8_t> ours;
        uint8_t* theirs = DecodeWithLibjpeg(SampleJpeg());
        const bool same =
            DecodeWithImageIO(SampleJpeg(), &ours) && std::memcmp(ours.data(), theirs, ours.size()) == 0;
        std::free(theirs);
        if (!same || ours.size() != size_t{kSide} * kSide * 3) {
            std::fprintf(stderr, "the two decodes differ\n");
            std::abort();
        }
        return true;
    }();
    (void)checked;
}

void BM_JpegDecodeImageIO(benchmark::State& state)
{
    CheckSamePixels();
    for (auto _ : state) {
        if (!DecodeWithImageIO(SampleJpeg(), nullptr)) {
            state.SkipWithError("decode failed");
        }
    }
    state.counters["MB"] = benchmark::Counter(static_cast<double>(kSide) * kSide * 3 / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JpegDecodeImageIO)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeLibjpegAlone(benchmark::State& state)
{
    CheckSamePixels();
    for (auto _ : state) {
        uint8_t* pixels = DecodeWithLibjpeg(SampleJpeg());
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    state.counters["MB"] = benchmark::Counter(static_cast<double>(kSide) * kSide * 3 / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JpegDecodeLibjpegAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
