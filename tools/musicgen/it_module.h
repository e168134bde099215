// An Impulse Tracker module in memory, and its writer.
//
// The model holds what the writer needs and nothing more: instrument mode,
// 16-bit signed mono samples stored uncompressed, one volume envelope per
// instrument, patterns of cells that the writer packs. Notes are numbered as
// the format numbers them: 0 is C-0, 60 is C-5, the note at which a sample
// plays at its `c5Speed`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace it_module {

inline constexpr int kMaxChannels = 64;
inline constexpr uint8_t kNoteOff = 255;
inline constexpr uint8_t kNoteCut = 254;
inline constexpr uint8_t kNoNote = 253; // in a cell: no note (never written as a note)
inline constexpr uint8_t kNoVolume = 255;

// Effect letters as the format numbers them (A = 1).
enum Effect : uint8_t {
    kEffectNone = 0,
    kEffectVolumeSlide = 'D' - 'A' + 1,
    kEffectGlobalVolumeSlide = 'W' - 'A' + 1,
};

struct Sample {
    std::string name; // up to 25 characters are stored
    std::vector<int16_t> pcm;
    uint32_t c5Speed = 44100; // playback rate in Hz at note C-5
    bool loop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;      // one past the last looped sample
    uint8_t globalVolume = 64; // 0..64
    uint8_t defaultVolume = 64;
    // Auto-vibrato: speed, depth, rate of its sweep in (0..64 ranges of the format).
    uint8_t vibratoSpeed = 0;
    uint8_t vibratoDepth = 0;
    uint8_t vibratoRate = 0;
};

struct EnvelopePoint {
    int8_t value;  // volume 0..64
    uint16_t tick; // tracker ticks from the note's start, increasing
};

struct Instrument {
    std::string name;
    uint8_t sample = 1;                        // 1-based sample played by every note
    uint8_t newNoteAction = 0;                 // 0 cut, 1 continue, 2 note off, 3 note fade
    uint16_t fadeOut = 0;                      // 0..256
    uint8_t globalVolume = 128;                // 0..128
    std::vector<EnvelopePoint> volumeEnvelope; // empty: no envelope; at most 25 points
    int sustainPoint = -1;                     // held at this point until note off; -1: none
};

struct Cell {
    uint8_t note = kNoNote;
    uint8_t instrument = 0;     // 1-based; 0 none
    uint8_t volume = kNoVolume; // volume column 0..64, or kNoVolume
    uint8_t effect = kEffectNone;
    uint8_t param = 0;
    bool operator==(const Cell&) const = default;
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells; // rows * channels, row by row
    Pattern(int r, int c)
        : rows(r)
        , channels(c)
        , cells(size_t(r) * size_t(c))
    {
    }
    Cell& At(int row, int channel) { return cells[size_t(row) * size_t(channels) + size_t(channel)]; }
    const Cell& At(int row, int channel) const { return cells[size_t(row) * size_t(channels) + size_t(channel)]; }
    bool operator==(const Pattern&) const = default;
};

struct Module {
    std::string title;   // up to 25 characters are stored
    std::string message; // lines separated by '\n'; empty: none
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    uint8_t globalVolume = 128;      // 0..128
    uint8_t mixVolume = 48;          // 0..128
    std::vector<uint8_t> channelPan; // 0..64 per used channel; the others are disabled
    std::vector<uint8_t> orders;     // pattern numbers in play order
    std::vector<Instrument> instruments;
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;
};

// Empty when the module can be written, else what is out of range.
std::string CheckModule(const Module& module);

// The module's bytes (call CheckModule first: a module that fails it is not written).
std::vector<uint8_t> WriteModule(const Module& module);

} // namespace it_module
