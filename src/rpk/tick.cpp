/*
 * Reads the steady clock and keeps its milliseconds' low 32 bits.
 */
#include "rpk/tick.h"

#include <chrono>

uint32_t MillisecondTick()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
