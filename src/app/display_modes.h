// display_modes.h: the display modes the setup dialog offers.
//
// A mode list is the display's modes in the order the platform enumerates
// them; each record keeps the index it was enumerated under. The three
// queries come in two forms: over a list the caller gives (tests, tools),
// and over the primary display's own modes, enumerated anew on every call.
//
// Requirements of ListDisplayModes, for bits, width and height alike: a
// positive value must be met exactly, 0 accepts any value, a negative -r
// accepts values of at least r.
//
// Threads: the display forms run on the main thread (they ask SDL).
#pragma once

#include <cstdint>
#include <vector>

struct DisplayMode {
    int32_t index = 0; // the index under which the mode was enumerated
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    int32_t refreshRate = 0; // Hz; 0 when the display does not say
};

using DisplayModeList = std::vector<DisplayMode>;

// The distinct modes that meet the requirements, in enumeration order; a mode
// of the same width, height and bits as one already listed is skipped, so
// each entry keeps the lowest index of its kind.
DisplayModeList ListDisplayModes(const DisplayModeList& modes, int32_t bits, int32_t width, int32_t height);
// 0 (the display's default), then the rate of every mode of the same width,
// height and bits as the mode of index `modeIndex`, in enumeration order,
// repeats kept. Only {0} when no mode has that index.
std::vector<int32_t> ListRefreshRates(const DisplayModeList& modes, int32_t modeIndex);
// The first mode of the same width, height and bits as the mode of index
// `modeIndex` with exactly `rate`; else that mode itself (always so for rate
// 0); a record of that index and nothing else when no mode has it.
DisplayMode FindModeWithRate(const DisplayModeList& modes, int32_t modeIndex, int32_t rate);

// The primary display's modes, and the three queries over them.
DisplayModeList EnumerateDisplayModes();
DisplayModeList ListDisplayModes(int32_t bits, int32_t width, int32_t height);
std::vector<int32_t> ListRefreshRates(int32_t modeIndex);
DisplayMode FindModeWithRate(int32_t modeIndex, int32_t rate);
// The mode the desktop runs in now (its refresh rate as the display
// reports it); false when there is no display.
bool DesktopDisplayMode(DisplayMode* mode);
