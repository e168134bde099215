// music_drift: how far the demo's music drifts from the wall clock in the
// real program, measured from what SDL's disk audio driver wrote.
//
//   music_drift poll FILE LOG SECONDS
//     Watches the size of FILE every half millisecond for SECONDS and writes
//     a line "MICROSECONDS BYTES" to LOG whenever it changes (steady clock,
//     from the start of the watch). The disk driver writes a buffer at a
//     time, so each line is the moment one buffer went out.
//   music_drift measure FILE LOG ARCHIVE
//     Renders the archive's music offline (the program's own module decoder
//     at 44100 Hz: the frames a device is handed when nothing corrects
//     them), finds the music in FILE (raw 16-bit stereo at 44100 Hz), and
//     compares the wall time (the write times of the log, spread over each
//     buffer's frames) from its first sound to its last with the musical time
//     between them: where in the reference the first sound is (found by
//     cross-correlation) to the music's last frame that is not 0. Every
//     second between the two it finds the same by cross-correlation. Prints the drift every 10 s, the
//     largest, and the drift at the end: positive when the music took longer
//     than its own length, trailing the clock. Also the buffers that went
//     out late (more than 60 ms after the one before).
#include "app/demo_scripts.h"
#include "platform/music_decoder.h"
#include "rpk/rpk.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kWindow = 4096;      // frames compared by the cross-correlation (0.09 s)
constexpr int64_t kSearch = kRate / 4; // frames searched on either side of the first match
// ... and of each later one: from one second to the next the drift moves by
// 20 ms at most (the largest speed correction) unless the music jumps.
constexpr int64_t kTrack = kRate / 25;

int Poll(const char* file, const char* log, double seconds)
{
    std::FILE* out = std::fopen(log, "w");
    if (out == nullptr) {
        std::perror(log);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long long last = -1;
    for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
        struct stat info {};
        const long long size = stat(file, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
        if (size != last) {
            last = size;
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
            std::fprintf(out, "%lld %lld\n", static_cast<long long>(us), size);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// Left + right of each frame.
std::vector<float> Mono(const std::vector<int16_t>& pcm)
{
    std::vector<float> mono(pcm.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(pcm[2 * i]) + pcm[2 * i + 1];
    return mono;
}

int64_t FirstSound(const std::vector<float>& mono)
{
    for (size_t i = 0; i < mono.size(); ++i) {
        if (mono[i] != 0) return static_cast<int64_t>(i);
    }
    return -1;
}

int64_t LastSound(const std::vector<float>& mono)
{
    for (size_t i = mono.size(); i-- > 0;) {
        if (mono[i] != 0) return static_cast<int64_t>(i);
    }
    return -1;
}

// How well the reference from `r` on, read `stretch` frames a frame (linear
// interpolation), matches the device's window at `d`: normalised
// cross-correlation. The device's music may run up to 2% faster or slower
// than the reference; compared at another speed over a window, only the
// bass stays in step at the window's ends, and the bass matches itself a
// period (about 20 ms) off nearly as well as in place.
double Score(const float* d, const float* r, double stretch)
{
    double dot = 0, energy = 0;
    for (int64_t i = 0; i < kWindow; ++i) {
        const double at = static_cast<double>(i) * stretch;
        const auto k = static_cast<int64_t>(at);
        const double v = r[k] + (r[k + 1] - r[k]) * (at - static_cast<double>(k));
        dot += static_cast<double>(d[i]) * v;
        energy += v * v;
    }
    return energy > 0 ? dot / std::sqrt(energy) : -1e300;
}

// The reference frame where the device's window at `at` best matches,
// within `reach` frames of `expected`, read at each of `stretches`; searched
// again within kSearch when the best lies at the edge (the music jumped).
int64_t Match(const std::vector<float>& device, int64_t at, const std::vector<float>& reference, int64_t expected,
              int64_t reach, const std::vector<double>& stretches)
{
    const float* d = device.data() + at;
    auto best = [&](int64_t from, int64_t to) {
        int64_t found = -1;
        double top = -1e300;
        for (double stretch : stretches) {
            const int64_t highest = static_cast<int64_t>(reference.size()) - 2 -
                                    static_cast<int64_t>(kWindow * stretch);
            for (int64_t x = std::max<int64_t>(from, 0); x <= std::min(to, highest); ++x) {
                const double score = Score(d, reference.data() + x, stretch);
                if (score > top) {
                    top = score;
                    found = x;
                }
            }
        }
        return found;
    };
    const int64_t found = best(expected - reach, expected + reach);
    if (reach < kSearch && std::abs(found - expected) >= reach) return best(expected - kSearch, expected + kSearch);
    return found;
}

// Wall time (seconds) at which the device took frame `frame` of the file:
// the buffer holding it went out at its write, and its frames are spread
// evenly up to the next write.
struct WriteLog {
    std::vector<std::pair<double, long long>> writes; // seconds, bytes written by then

    double WallAt(int64_t frame) const
    {
        const long long byte = frame * 4;
        for (size_t k = 1; k < writes.size(); ++k) {
            if (writes[k].second <= byte) continue;
            const double begin = writes[k].first;
            const double next = k + 1 < writes.size() ? writes[k + 1].first : begin + (begin - writes[k - 1].first);
            const double part = static_cast<double>(byte - writes[k - 1].second) /
                                static_cast<double>(writes[k].second - writes[k - 1].second);
            return begin + part * (next - begin);
        }
        return -1;
    }
};

int Measure(const char* file, const char* log, const char* archive)
{
    if (AddResFile(archive) == 0) {
        std::fprintf(stderr, "music_drift: cannot open %s\n", archive);
        return 1;
    }
    uint32_t size = 0;
    const void* bytes = GetRes(kMusicName, &size);
    std::unique_ptr<MusicDecoder> decoder = bytes == nullptr ? nullptr : OpenModuleDecoder(bytes, size, kRate);
    if (decoder == nullptr) {
        std::fprintf(stderr, "music_drift: no music %s in %s\n", kMusicName, archive);
        return 1;
    }
    std::vector<int16_t> pcm;
    std::vector<int16_t> chunk(2 * 4096);
    for (size_t got = 4096; got == 4096;) {
        got = decoder->Render(chunk.data(), 4096);
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * got));
    }
    const std::vector<float> reference = Mono(pcm);

    std::ifstream raw(file, std::ios::binary);
    std::vector<char> rawBytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    std::vector<int16_t> written(rawBytes.size() / 2);
    for (size_t i = 0; i < written.size(); ++i) {
        written[i] = static_cast<int16_t>(static_cast<uint8_t>(rawBytes[2 * i]) |
                                          static_cast<uint8_t>(rawBytes[2 * i + 1]) << 8);
    }
    const std::vector<float> device = Mono(written);

    WriteLog writes;
    std::ifstream in(log);
    long long us = 0, at = 0;
    while (in >> us >> at) {
        if (at > 0) writes.writes.emplace_back(static_cast<double>(us) * 1e-6, at);
    }
    const int64_t first = FirstSound(device), last = LastSound(device);
    const int64_t refFirst = FirstSound(reference), refLast = LastSound(reference);
    if (first < 0 || writes.writes.size() < 3 || refFirst < 0) {
        std::fprintf(stderr, "music_drift: no music in %s (or no writes in %s)\n", file, log);
        return 1;
    }
    const double span = writes.writes.back().first - writes.writes.front().first;
    std::printf("device: %.2f s of sound written in %.2f s of wall time: %.4f s a second\n",
                static_cast<double>(writes.writes.back().second - writes.writes.front().second) / 4 / kRate, span,
                static_cast<double>(writes.writes.back().second - writes.writes.front().second) / 4 / kRate / span);
    std::printf("music: first sound at frame %lld of the file (frame %lld of the music), last at %lld (%lld)\n",
                static_cast<long long>(first), static_cast<long long>(refFirst), static_cast<long long>(last),
                static_cast<long long>(refLast));

    // Buffers that went out late: the driver does not make up for them, so
    // each leaves the music behind until it is corrected.
    int gaps = 0;
    double widest = 0, widestAt = 0;
    for (size_t k = 2; k < writes.writes.size(); ++k) {
        const double gap = writes.writes[k].first - writes.writes[k - 1].first;
        if (gap > 0.060) ++gaps;
        if (gap > widest) {
            widest = gap;
            widestAt = writes.writes[k].first;
        }
    }
    std::printf("writes: %zu, %d of them more than 60 ms after the one before (the widest %.0f ms, at %.1f s)\n",
                writes.writes.size(), gaps, widest * 1e3, widestAt);

    // The anchors: the first sound, found in the reference by matching (the
    // music may have been lined up with the clock past its first frames; it
    // plays at speed 1 there), and the last sound, the music's last frame
    // that is not 0, which the resampling moves by a frame or two at most.
    if (static_cast<int64_t>(device.size()) - last < kRate / 2) {
        std::fprintf(stderr, "music_drift: the music had not ended when %s stopped\n", file);
        return 1;
    }
    const int64_t music0 = Match(device, first, reference, refFirst, kSearch, {1.0});
    const double wall0 = writes.WallAt(first);
    const double wallEnd = writes.WallAt(last) - wall0;
    const double musicEnd = static_cast<double>(refLast - music0) / kRate;
    // The drift every second between them, matched against the reference
    // read at the music's mean speed over the file and at speeds up to 0.8%
    // either side of it (where the speed stands while it corrects).
    const double stretch = static_cast<double>(refLast - music0) / static_cast<double>(last - first);
    std::vector<double> stretches;
    for (double off : {-0.008, -0.004, 0.0, 0.004, 0.008}) stretches.push_back(stretch * (1 + off));
    std::printf("music from frame %lld of the reference, at %.5f frames of music a frame of the file\n",
                static_cast<long long>(music0), stretch);
    std::printf("%10s %12s %12s\n", "wall s", "music s", "drift ms");
    double drift = 0, worst = 0, worstAt = 0;
    int beyond = 0, points = 0;
    for (int64_t p = first + kRate, i = 1; p + 2 * kWindow < last; p += kRate, ++i) {
        const double wall = writes.WallAt(p) - wall0;
        const int64_t music = Match(device, p, reference, music0 + std::llround((wall - drift) * kRate), kTrack,
                                    stretches);
        const double musical = static_cast<double>(music - music0) / kRate;
        drift = wall - musical;
        ++points;
        if (std::abs(drift) > std::abs(worst)) {
            worst = drift;
            worstAt = wall;
        }
        if (std::abs(drift) > 0.010) ++beyond;
        if (i % 10 == 0) std::printf("%10.3f %12.3f %12.2f\n", wall, musical, drift * 1e3);
    }
    std::printf("%10.3f %12.3f %12.2f   (the last sound)\n", wallEnd, musicEnd, (wallEnd - musicEnd) * 1e3);
    std::printf("drift, sampled every second: largest %.1f ms (at %.0f s), beyond 10 ms at %d of %d points\n",
                worst * 1e3, worstAt, beyond, points);
    std::printf("drift at the end of the music: %.1f ms (wall time %.3f s for %.3f s of music)\n",
                (wallEnd - musicEnd) * 1e3, wallEnd, musicEnd);
    ReleaseRes(kMusicName);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "poll" && argc == 5) return Poll(argv[2], argv[3], std::atof(argv[4]));
    if (mode == "measure" && argc == 5) return Measure(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: music_drift poll FILE LOG SECONDS | music_drift measure FILE LOG ARCHIVE\n");
    return 2;
}
