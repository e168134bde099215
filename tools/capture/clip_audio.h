// clip_audio.h: the music of a clip, rendered offline through the demo's
// own music code (music.h) from the same resource the demo plays.
//
// The rate is 48,000 frames a second: 240 audio frames to a clock tick, so
// tick t begins at audio frame 240 * t exactly, and a clip [from, to) holds
// 240 * (to - from) frames of 16-bit stereo, starting where the music is
// at `from` (the demo starts its music at tick 0). Past the music's end, and
// without music, the frames are silent.
//
// Main thread; the resource library is set up.
#pragma once

#include "app/clock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kClipAudioRate = 48000;
inline constexpr int64_t kAudioFramesPerTick = kClipAudioRate / kTicksPerSecond;
static_assert(kAudioFramesPerTick * kTicksPerSecond == kClipAudioRate);

// Loads the demo's music for offline rendering. Empty when it plays, else
// the line that tells why the clip is silent.
std::string LoadClipMusic();

class ClipAudio {
public:
    // Renders the music from its start up to `from` and discards that.
    ClipAudio(int32_t from, int32_t to);
    // The clip's next frames, at most `frames` of them, into `out` (2 values
    // a frame); how many, 0 at the clip's end.
    size_t Next(int16_t* out, size_t frames);
    int64_t Frames() const { return total_; }

private:
    int64_t total_;
    int64_t done_ = 0;
    bool musicEnded_ = false;
};

// WAV holds at most 4 GB of samples: about 6.2 hours at this rate.
inline constexpr int64_t kMaxWavFrames = (int64_t{0xFFFFFFFF} - 36) / 4;

// The 44-byte head of a WAV file of `frames` 16-bit stereo frames at
// kClipAudioRate (frames at most kMaxWavFrames).
std::vector<uint8_t> WavHeader(int64_t frames);
