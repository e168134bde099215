// A module played through libopenmpt, the same player the demo uses: its
// length, where each order starts, the whole piece rendered offline, and
// the levels of a stretch of the rendering.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace musicgen {

struct Rendering {
    int rate = 0;
    std::vector<float> samples; // interleaved stereo, full scale 1.0, not clipped
    size_t Frames() const { return samples.size() / 2; }
};

struct Level {
    double rmsDb = -200; // of both channels together, dBFS
    double peak = 0;     // largest |sample|, 1.0 is full scale
    size_t clipped = 0;  // samples beyond full scale
    // The stereo image: the RMS of the side (L - R) / 2 against that of the
    // mid (L + R) / 2, in dB; -200 for mono.
    double sideDb = -200;
};

class PlayedModule {
public:
    // Null, with `error` set, when libopenmpt does not take the bytes.
    static std::unique_ptr<PlayedModule> Open(std::span<const uint8_t> bytes, std::string& error);
    ~PlayedModule();
    PlayedModule(const PlayedModule&) = delete;
    PlayedModule& operator=(const PlayedModule&) = delete;

    double DurationSeconds() const;
    int OrderCount() const;
    // The time in seconds at which row 0 of order `order` plays.
    double OrderStartSeconds(int order);
    // From the start to the end of the song, at `rate` Hz.
    Rendering Render(int rate);

private:
    explicit PlayedModule(void* m)
        : module(m)
    {
    }
    void* module; // openmpt_module, owned
};

Level MeasureLevel(const Rendering& r, double fromSeconds, double toSeconds);

// The rendering as a 16-bit stereo WAV file (beyond full scale clamped).
std::vector<uint8_t> WavFile(const Rendering& r);

} // namespace musicgen
