// StandardRandom: the pseudo-random integers of particle emission, with the
// range of the C library's rand(): 0 to 32767.
//
// The generator is the portable example that the C standard gives for
// rand() (ISO/IEC 9899, 7.22.2.2): next = next * 1103515245 + 12345, and
// the value is (next / 65536) % 32768, starting from next = 1. It is ours,
// not the C library's, so every run on every machine draws the same
// sequence: 16838, 5758, 10113, 17515, ... The program never seeds it.
//
// The emitters draw from one shared generator (SharedRandom), as they would
// from rand(); tests may put it back to its start with ResetSharedRandom.
//
// Not thread-safe: particles are emitted by the thread that draws.
#pragma once

#include <cstdint>

class StandardRandom {
public:
    static constexpr int32_t kMax = 32767;

    // The next value, 0 to 32767.
    int32_t Next()
    {
        next_ = next_ * 1103515245u + 12345u;
        return static_cast<int32_t>((next_ / 65536u) % 32768u);
    }

private:
    // Only the low 31 bits reach a value, so 32-bit arithmetic gives the
    // sequence of any wider type.
    uint32_t next_ = 1;
};

// The generator every emitter draws from.
StandardRandom& SharedRandom();
void ResetSharedRandom();

// 2 / 32767 in single precision: r * kRandomUnit runs over [0, 2].
inline constexpr float kRandomUnit = 6.103702e-05f;

// r * (2 / 32767) * s - s, with r given or the next value of `random`:
// spread evenly over [-s, s], just short of +s at r = 32767. In double
// precision: in single precision 32767 * kRandomUnit rounds to exactly 2,
// which would reach +s (and an emission count of countBase + 2 countSpread).
inline double RandomSigned(int32_t r, double s)
{
    return static_cast<double>(r) * static_cast<double>(kRandomUnit) * s - s;
}
inline double RandomSigned(StandardRandom& random, double s)
{
    return RandomSigned(random.Next(), s);
}
