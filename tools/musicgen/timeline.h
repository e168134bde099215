// The demo's timeline as the music lays it out: where each section of the
// module starts and ends, in bars and in ticks of the demo's 5 ms clock.
//
// The module plays at tempo 120 and speed 6 (six tracker ticks of 2.5 / 120 s
// each), so a row lasts 125 ms = 25 clock ticks, a beat of 4 rows 100 ticks
// and a 4/4 bar of 16 rows exactly 2 s = 400 ticks. Every bar boundary, and
// so every section boundary, is a whole number of clock ticks.
//
//   section  scene      first bar  bars  start tick  end tick   seconds
//   intro    tolvex_a        0       8        0        3200      0 - 16
//   a        tolvex_a        8      12     3200        8000     16 - 40
//   b        tolvex_b       20      16     8000       14400     40 - 72
//   c        tolvex_c       36      12    14400       19200     72 - 96
//   d        tolvex_d       48      16    19200       25600     96 - 128
//   e        tolvex_e       64      11    25600       30000    128 - 150
//
// The intro is the opening of the first main scene. The end tick of a section
// is the start tick of the next; the music ends at tick 30000 (150 s). The
// last section closes on a held chord from tick 29200 (bar 73) that fades
// out by tick 30000, the end of the last row.
//
// This table is what the content scripts follow for their scene windows.
// It is plain data so that the generator, the tests and the content build
// read one source.
#pragma once

#include <array>
#include <cstdint>

namespace music_timeline {

inline constexpr int kTempo = 120;         // tracker tempo ("BPM"): a tracker tick is 2.5 / kTempo s
inline constexpr int kSpeed = 6;           // tracker ticks per row
inline constexpr int kRowsPerBeat = 4;
inline constexpr int kRowsPerBar = 16;     // 4/4
inline constexpr int kClockTicksPerSecond = 200;
inline constexpr int kClockTicksPerRow = 25;   // 6 * 2.5 / 120 s = 0.125 s
inline constexpr int kClockTicksPerBar = kClockTicksPerRow * kRowsPerBar;  // 400

static_assert(kClockTicksPerRow * kTempo == kSpeed * 2500 * kClockTicksPerSecond / 1000,
              "a row must last a whole number of 5 ms clock ticks");

struct Section {
    const char* name;   // "intro", "a" .. "e"
    const char* scene;  // the main scene it plays under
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
    {"e", "tolvex_e", 64, 11},
}};

inline constexpr int kTotalBars = kSections.back().firstBar + kSections.back().bars;  // 75
inline constexpr int kEndTick = kTotalBars * kClockTicksPerBar;                      // 30000
inline constexpr int kFinalChordBar = 73;  // the held last chord, fading out to kEndTick

constexpr bool SectionsTile() {
    int bar = 0;
    for (const Section& s : kSections) {
        if (s.firstBar != bar || s.bars <= 0) return false;
        bar += s.bars;
    }
    return true;
}
static_assert(SectionsTile(), "sections must follow each other without gaps");
static_assert(kEndTick == 30000, "the demo lasts 150 s");

} // namespace music_timeline
