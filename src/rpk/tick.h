// The millisecond tick that stamps resource entries and times the codec.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock, wrapping at 2^32 like a system tick count.
uint32_t MillisecondTick();
