// The timing of a TCB interval: Ease and the cubic Hermite weights.
//
// Ease (s, a, b) reshapes the raw fraction s of an interval: with a the
// easeOut of the key that opens it and b the easeIn of the key that closes
// it, the result accelerates from zero speed over the first a of the
// interval, runs at constant speed, and decelerates to zero speed over the
// last b. It maps 0 to 0 and 1 to 1 and is continuous. When a + b is exactly
// 0 it returns s unchanged; when a + b exceeds 1 both are scaled so that
// they sum to 1. Single precision throughout.
#pragma once

#include <cstdint>

float Ease(float s, float a, float b);

// The four cubic Hermite basis weights at the eased fraction u, from
// u2 = u * u and u3 = u2 * u:
//   h00 = 2 u3 - 3 u2 + 1   (start value)
//   h01 = 3 u2 - 2 u3       (end value)
//   h10 = u3 - 2 u2 + u     (start tangent)
//   h11 = u3 - u2           (end tangent)
struct HermiteWeights {
    float h00, h01, h10, h11;
};

HermiteWeights Hermite(float u);

// The factors that adapt an interior key's tangents to the lengths of the
// intervals on either side: with prev = time - prevTime and
// next = nextTime - time, fNext = 2 next / (prev + next) and
// fPrev = 2 prev / (prev + next), in double precision rounded to single.
// Three keys at one time give NaN, which only intervals of length zero (and
// so never interpolated) would use.
struct TcbTimeFactors {
    float fNext, fPrev;
};

TcbTimeFactors TimeFactors(int32_t prevTime, int32_t time, int32_t nextTime);
