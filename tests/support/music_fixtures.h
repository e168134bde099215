// Music files made by the tests: a sine tone as WAV, Ogg Vorbis or MP3
// written with libsndfile, and a tiny ProTracker module written byte by byte.
#pragma once

#include "temp_dir.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct ToneFile {
    int format; // libsndfile major and minor format
    int rate;   // sample rate of the file
    int channels;
    double seconds;
    double hertz;
};

// Writes the tone to `path`; false when libsndfile cannot write that format.
inline bool WriteTone(const std::string& path, const ToneFile& tone)
{
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = tone.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const auto frames = static_cast<sf_count_t>(std::lround(tone.seconds * tone.rate));
    std::vector<float> samples(static_cast<size_t>(frames * tone.channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * tone.hertz * static_cast<double>(i) / tone.rate));
        for (int c = 0; c < tone.channels; ++c) samples[static_cast<size_t>(i * tone.channels + c)] = v;
    }
    const bool whole = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && whole;
}

// A four-channel ProTracker module ("M.K.") of one pattern, 64 rows at speed
// 6 and 125 BPM (7.68 s), whose first row starts a looped square wave on
// channel 1. Every field written here is one a player reads.
inline Bytes TinyModule()
{
    Bytes m;
    auto put = [&](const std::string& text, size_t width) {
        for (size_t i = 0; i < width; ++i) m.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    };
    auto word = [&](uint32_t v) { // big-endian 16 bits
        m.push_back(static_cast<uint8_t>(v >> 8));
        m.push_back(static_cast<uint8_t>(v));
    };
    constexpr uint32_t kSampleBytes = 64;
    put("tolvex test", 20);
    for (int s = 0; s < 31; ++s) {
        put(s == 0 ? "square" : "", 22);
        word(s == 0 ? kSampleBytes / 2 : 0); // length in words
        m.push_back(0);                      // finetune
        m.push_back(s == 0 ? 64 : 0);        // volume
        word(0);                             // loop start
        word(s == 0 ? kSampleBytes / 2 : 1); // loop length: the whole sample
    }
    m.push_back(1);                               // song length: one order
    m.push_back(127);                             // restart byte
    for (int i = 0; i < 128; ++i) m.push_back(0); // the order list: pattern 0
    put("M.K.", 4);
    // Pattern 0: 64 rows of 4 channels of 4 bytes; row 0, channel 1 plays
    // sample 1 at period 428 (C-2), without an effect.
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            if (row == 0 && channel == 0) {
                const uint32_t period = 428, sample = 1;
                m.push_back(static_cast<uint8_t>((sample & 0xF0) | (period >> 8)));
                m.push_back(static_cast<uint8_t>(period & 0xFF));
                m.push_back(static_cast<uint8_t>((sample & 0x0F) << 4));
                m.push_back(0);
            } else {
                for (int i = 0; i < 4; ++i) m.push_back(0);
            }
        }
    }
    for (uint32_t i = 0; i < kSampleBytes; ++i) m.push_back(i < kSampleBytes / 2 ? 100 : static_cast<uint8_t>(-100));
    return m;
}
