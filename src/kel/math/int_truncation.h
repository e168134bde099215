// Conversion of a floating-point result to int32: truncation toward zero,
// as a cast does, for every value an int32 holds. Used by the integer
// controllers (types 6 and 7) and by the render list's far-to-near order.
//
// A plain cast of a value outside the int32 range, or of NaN, is undefined
// behaviour. Such values come from extreme keys (values near the int32
// limits, which single precision rounds past them), from tangents of keys
// that share one time, or from squared distances of far-apart objects or a
// degenerate matrix; they saturate to the nearest limit, and NaN gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t TruncateToInt32(float v)
{
    if (std::isnan(v)) return 0;
    // -2^31 and 2^31 are exact in single precision.
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// An integer result that may leave the int32 range (a difference of two
// int32 values), clamped to it.
inline int32_t SaturateToInt32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
