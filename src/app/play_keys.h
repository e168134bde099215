// play_keys.h: where the play mode's navigation keys move the clock.
//
// Left/Right: 1 s back or forward (Shift: 10 s); Home: the --from tick;
// PageUp: the start of the main scene before the one at the clock (the
// current one's own start when it is the first); PageDown: the start of the
// next main scene (none after the last). The shell keeps the result within
// the timeline (SetClock). Plain code, tested without a display.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int32_t kNoSeek = -1;

// The tick `key` moves the clock to, or kNoSeek for a key that does not
// seek (or PageDown on the last scene). `starts`: the main scenes' starts
// in list order; `currentStart`: the start of the main scene at the clock
// (-1: none).
int32_t SeekTarget(int32_t key, bool shift, int32_t clock, int32_t from, int32_t currentStart,
                   const std::vector<int32_t>& starts);
