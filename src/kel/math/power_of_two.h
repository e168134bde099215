// The texture sizes of GL 1.x: the smallest power of two at least a size.
#pragma once

#include <cstdint>

// 1 for a size of 1 or less; sizes are rounded up, never down.
constexpr int32_t PowerOfTwoAtLeast(int32_t size)
{
    int32_t p = 1;
    while (p < size) {
        p *= 2;
    }
    return p;
}
