// gamma.h: the gamma ramp of the display that a window lies on.
//
// A ramp is 3 x 256 16-bit entries: red, then green, then blue. Drivers
// without gamma support (Xvfb, the offscreen driver) refuse both calls;
// callers treat that as nothing to do. Main thread only.
#pragma once

#include <array>
#include <cstdint>

struct PlatformWindow;

using GammaRamp = std::array<uint16_t, 768>;

// False when the ramp could not be read.
bool GetGammaRamp(PlatformWindow* window, GammaRamp* ramp);
// False when the ramp could not be set.
bool SetGammaRamp(PlatformWindow* window, const GammaRamp& ramp);
