// Value noise from an integer hash: the same seed gives the same field on
// every machine (no library random generator, no platform state).
#pragma once

#include <cstdint>

// A value in [0, 1) for the lattice point (x, y) of field `seed`.
double LatticeValue(uint32_t seed, int32_t x, int32_t y);

// Smoothly interpolated value noise in [0, 1) at (x, y), lattice spacing 1.
double ValueNoise(uint32_t seed, double x, double y);

// A sum of `octaves` layers of value noise, each at twice the frequency and
// half the weight of the one before; in [0, 1).
double FractalNoise(uint32_t seed, double x, double y, int octaves);
