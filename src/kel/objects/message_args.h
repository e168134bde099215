// MessageArgs: the argument words of an object message, with their extent.
//
// Messages reach objects from compiled scripts, whose data block is outside
// input, so the words travel with the number of bytes that the block still
// holds from their first byte on. A handler asks Has(n) before it reads n
// words and reports arguments that are not there by returning false from
// HandleMessage. Words are little-endian and need not be aligned.
#pragma once

#include <cstdint>
#include <cstring>

struct MessageArgs {
    const uint8_t* data = nullptr;
    uint32_t size = 0;

    static MessageArgs None() { return {}; }

    bool Has(uint32_t words) const { return data != nullptr && words <= size / 4; }
    // Word i; the caller has checked Has(i + 1).
    uint32_t Word(uint32_t i) const
    {
        uint32_t w;
        std::memcpy(&w, data + 4 * i, 4);
        return w;
    }
    // The arguments from word i on.
    MessageArgs From(uint32_t i) const { return {data + 4 * i, size - 4 * i}; }
};
