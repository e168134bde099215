// The demo's timeline as the music lays it out: where each section of the
// module starts and ends, in bars and in ticks of the demo's 5 ms clock.
//
// The module plays at tempo 125 and speed 6 (six tracker ticks of 2.5 / 125 s
// = 20 ms each), so a row lasts 120 ms = 24 clock ticks, a beat of 4 rows 96
// ticks and a 4/4 bar of 16 rows 1.92 s = 384 ticks. Every bar boundary, and
// so every section boundary, is a whole number of clock ticks. A tracker tick
// of 20 ms is also a whole number of samples at 22050, 32000, 44100 and
// 48000 Hz, so a player never rounds it and the music does not drift from
// the clock.
//
//   section  scene      first bar  bars  start tick  end tick   seconds
//   intro    tolvex_a        0       8        0        3072      0     - 15.36
//   a        tolvex_a        8      12     3072        7680     15.36  - 38.40
//   b        tolvex_b       20      16     7680       13824     38.40  - 69.12
//   c        tolvex_c       36      12    13824       18432     69.12  - 92.16
//   d        tolvex_d       48      16    18432       24576     92.16  - 122.88
//   e        tolvex_e       64      14    24576       29952    122.88  - 149.76
//
// The intro is the opening of the first main scene. The end tick of a section
// is the start tick of the next; the music ends at tick 29952 (149.76 s). The
// last section closes on a chord struck at tick 29184 (bar 76) that fades
// out by tick 29952, the end of the last row.
//
// This table is what the content scripts follow for their scene windows.
// It is plain data so that the generator, the tests and the content build
// read one source.
#pragma once

#include <array>
#include <cstdint>

namespace music_timeline {

inline constexpr int kTempo = 125; // tracker tempo ("BPM"): a tracker tick is 2.5 / kTempo s
inline constexpr int kSpeed = 6;   // tracker ticks per row
inline constexpr int kRowsPerBeat = 4;
inline constexpr int kRowsPerBar = 16; // 4/4
inline constexpr int kClockTicksPerSecond = 200;
inline constexpr int kClockTicksPerRow = 24;                              // 6 * 2.5 / 125 s = 0.12 s
inline constexpr int kClockTicksPerBar = kClockTicksPerRow * kRowsPerBar; // 384

static_assert(kClockTicksPerRow * kTempo == kSpeed * 2500 * kClockTicksPerSecond / 1000,
              "a row must last a whole number of 5 ms clock ticks");

struct Section {
    const char* name;  // "intro", "a" .. "e"
    const char* scene; // the main scene it plays under
    int firstBar;
    int bars;
    constexpr int StartTick() const { return firstBar * kClockTicksPerBar; }
    constexpr int EndTick() const { return (firstBar + bars) * kClockTicksPerBar; }
};

inline constexpr std::array<Section, 6> kSections{{
    {"intro", "tolvex_a", 0, 8},
    {"a", "tolvex_a", 8, 12},
    {"b", "tolvex_b", 20, 16},
    {"c", "tolvex_c", 36, 12},
    {"d", "tolvex_d", 48, 16},
    {"e", "tolvex_e", 64, 14},
}};

inline constexpr int kTotalBars = kSections.back().firstBar + kSections.back().bars; // 78
inline constexpr int kEndTick = kTotalBars * kClockTicksPerBar;                      // 29952
inline constexpr int kFinalChordBar = 76; // the held last chord, fading out to kEndTick

constexpr bool SectionsTile()
{
    int bar = 0;
    for (const Section& s : kSections) {
        if (s.firstBar != bar || s.bars <= 0) return false;
        bar += s.bars;
    }
    return true;
}
static_assert(SectionsTile(), "sections must follow each other without gaps");
static_assert(kEndTick == 29952, "the demo lasts 149.76 s");

} // namespace music_timeline
