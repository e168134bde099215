// display_mode_source.h: the modes of the primary display, from SDL.
//
// Modes come in ascending order of width, height, bits and refresh rate, the
// order in which the system's own enumeration offers them (SDL sorts its list
// the other way round). A mode of 4 bytes per pixel counts as 32 bits. The
// display's mode is only read here, never changed.
//
// Starts SDL's video subsystem when it is not running (InitVideo). Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

struct PlatformDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    int32_t refreshRate = 0; // 0 when the display does not say
};

// Every mode of the primary display; empty when there is no display.
std::vector<PlatformDisplayMode> EnumeratePlatformDisplayModes();
// The desktop's current mode; false when there is no display.
bool PlatformDesktopDisplayMode(PlatformDisplayMode* mode);
