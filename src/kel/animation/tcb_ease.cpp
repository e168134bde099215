/*
 * Computes the timing of the TCB controllers: TimeFactors scales what Prepare stores in the keys,
 * and Ease turns the raw fraction into the one Interpolate blends with.
 */
#include "kel/animation/tcb_ease.h"

float Ease(float s, float a, float b)
{
    const float sum = a + b;
    if (sum == 0.0f) return s;
    if (sum > 1.0f) {
        a = a / sum;
        b = b / sum;
    }
    const float k = 1.0f / (2.0f - a - b);
    // For 0 < s < 1, a = 0 skips this branch and b = 0 returns from the next, so neither k / a nor
    // k / b divides by zero.
    if (s < a) return (k / a) * (s * s);
    if (s < 1.0f - b) return k * (2.0f * s - a);
    const float rest = 1.0f - s;
    return 1.0f - (k / b) * (rest * rest);
}

HermiteWeights Hermite(float u)
{
    const float u2 = u * u;
    const float u3 = u2 * u;
    return {
        2.0f * u3 - 3.0f * u2 + 1.0f,
        3.0f * u2 - 2.0f * u3,
        u3 - 2.0f * u2 + u,
        u3 - u2,
    };
}

TcbTimeFactors TimeFactors(int32_t prevTime, int32_t time, int32_t nextTime)
{
    // 64-bit differences: int32 times may lie further apart than an int32
    // holds.
    const double prev = static_cast<double>(static_cast<int64_t>(time) - prevTime);
    const double next = static_cast<double>(static_cast<int64_t>(nextTime) - time);
    // Times 0, 10 and 40 give fNext = 60 / 40 = 1.5 and fPrev = 20 / 40 = 0.5.
    return {static_cast<float>(2.0 * next / (prev + next)), static_cast<float>(2.0 * prev / (prev + next))};
}
