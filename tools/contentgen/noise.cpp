/*
 * Hashes a seed with integer coordinates, blends the hashes of the four surrounding lattice points
 * for any position, and layers those blends into fractal noise. No state is kept.
 */
#include "noise.h"

#include <cmath>

namespace {

uint32_t Hash(uint32_t value)
{
    // The finaliser of MurmurHash3: every input bit reaches every output bit.
    value ^= value >> 16;
    value *= 0x85EBCA6Bu;
    value ^= value >> 13;
    value *= 0xC2B2AE35u;
    value ^= value >> 16;
    return value;
}

double Smooth(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace

double LatticeValue(uint32_t seed, int32_t x, int32_t y)
{
    // The hashes nest, so (1, 2) and (2, 1) feed in differently.
    const uint32_t h = Hash(seed ^ Hash(static_cast<uint32_t>(x) ^ Hash(static_cast<uint32_t>(y) + 0x9E3779B9u)));
    // Keeps 24 bits; the largest, 16777215, still divides to less than 1.
    return (h >> 8) / 16777216.0;
}

double ValueNoise(uint32_t seed, double x, double y)
{
    // A cast alone would round -0.25 to 0; floor gives cell -1, fraction 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = LatticeValue(seed, ix, iy), b = LatticeValue(seed, ix + 1, iy);
    const double c = LatticeValue(seed, ix, iy + 1), d = LatticeValue(seed, ix + 1, iy + 1);
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double FractalNoise(uint32_t seed, double x, double y, int octaves)
{
    double sum = 0, weight = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(seed + static_cast<uint32_t>(i) * 7919u, x, y) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        weight *= 0.5;
    }
    // Five weights sum to 0.96875.
    return total > 0 ? sum / total : 0;
}
