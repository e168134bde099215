// JPEG decoding of a 1024 x 1024 image through the texture path's calls
// (OpenImageReader, Reset, Read, ReleaseImageIO on the bytes in memory)
// beside libjpeg-turbo decoding the same bytes alone (jpeg_mem_src, one
// scanline at a time into a buffer allocated per decode). The ratio is what
// our codec adds: the StreamHandle source manager, the format probe, the
// image record. Both decodes are checked to give the same pixels first.
#include "image/image.h"
#include "sample_jpeg.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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
        const bool same = DecodeWithImageIO(SampleJpeg(), &ours) && std::memcmp(ours.data(), theirs, ours.size()) == 0;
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
