/*
 * Works out a target tick from its arguments alone, by adding a step or by scanning the scene
 * starts.
 */
#include "app/play_keys.h"

#include "app/clock.h"
#include "platform/window_messages.h"

#include <algorithm>

int32_t SeekTarget(int32_t key, bool shift, int32_t clock, int32_t from, int32_t currentStart,
                   const std::vector<int32_t>& starts)
{
    const int32_t step = (shift ? 10 : 1) * kTicksPerSecond;
    const int32_t here = currentStart >= 0 ? currentStart : clock;
    switch (key) {
    case kKeyLeft:
        return std::max(clock - step, 0);
    case kKeyRight:
        return clock + step;
    case kKeyHome:
        return from;
    case kKeyPageUp: {
        int32_t best = kNoSeek;
        for (int32_t s : starts) {
            // With starts 0, 500 and 900 and a current start of 500, best goes from -1 to 0 and
            // stays there.
            if (s < here && s > best) best = s;
        }
        return best != kNoSeek ? best : std::max(here, 0);
    }
    case kKeyPageDown: {
        int32_t best = kNoSeek;
        for (int32_t s : starts) {
            // The test for kNoSeek comes first because no start of 0 or more is below -1.
            if (s > clock && (best == kNoSeek || s < best)) best = s;
        }
        return best;
    }
    default:
        return kNoSeek;
    }
}
