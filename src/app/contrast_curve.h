// contrast_curve.h: the "add contrast" curve, one output byte per input byte.
//
// For v = 0..255 with x = v * 0.003921569f: g = -sin(x * 3.9269912f), then
// g * 0.3f where positive and g * 0.1f where negative; the output is
// trunc(clamp(x + g, 0, 1) * 255), worked in extended precision on those
// single-precision constants. It darkens the range below 204 a little
// (128 -> 104) and saturates early at the top (every value from 228 on ->
// 255). The same curve serves red, green and blue. The shell applies it to
// its own picture in the final pass (render_target.h); the display's gamma
// ramp is never touched.
#pragma once

#include <array>
#include <cstdint>

using ContrastCurve = std::array<uint8_t, 256>;

ContrastCurve BuildContrastCurve();
