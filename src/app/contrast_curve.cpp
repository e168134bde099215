/*
 * Tabulates a contrast curve for byte values by adding a scaled, negated sine to each normalised
 * input, then clamping and truncating the sum.
 */
#include "app/contrast_curve.h"

#include <cmath>

ContrastCurve BuildContrastCurve()
{
    // The single-precision constants, widened: 1/255, 5*pi/4, 0.3 and 0.1.
    const long double step = 0.003921569f;
    const long double angle = 3.9269912f;
    const long double lift = 0.3f;
    const long double darken = 0.1f;
    ContrastCurve curve{};
    for (int v = 0; v < 256; ++v) {
        const long double x = v * step;
        long double g = -std::sin(x * angle);
        if (g > 0) {
            g *= lift;
        } else if (g < 0) {
            g *= darken;
        }
        // For v = 128, x is about 0.502 and g about -0.092, so l is about 0.410 and the entry 104.
        long double l = x + g;
        if (l < 0) l = 0;
        if (l > 1) l = 1;
        curve[static_cast<size_t>(v)] = static_cast<uint8_t>(static_cast<int64_t>(std::trunc(l * 255)) % 256);
    }
    return curve;
}
