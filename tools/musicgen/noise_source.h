// The generator's own pseudo-random numbers: xorshift64*, so that every
// build on every machine draws the same noise and the same variations (the
// standard library's engines are portable, its distributions are not).
#pragma once

#include <cstdint>

namespace musicgen {

// The seed of every build of the module.
inline constexpr uint64_t kMusicSeed = 0x7E1A'5C0D'E150'0A11ull;

class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed)
        : state(seed ? seed : 1)
    {
    }
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [-1, 1).
    double Bipolar() { return double(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    // Uniform integer in [0, n).
    int Below(int n) { return int((Next() >> 33) % uint64_t(n)); }

private:
    uint64_t state;
};

} // namespace musicgen
