// The clock operations and the 5 ms timer.
#include "app/clock.h"

#include "kel/scene/scene.h"
#include "kel/scene/scene_globals.h"
#include "platform/periodic_timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// Never destroyed: a process that ends through exit() with the timer still
// running must not meet a joinable thread in a static destructor.
PeriodicTimer* timer = nullptr;

// The clock (ticks of 5 ms) and whether it runs: the timer thread reads
// both and advances the first, the audio device's thread reads them too.
std::atomic<int32_t> clockTicks{0};
std::atomic<int32_t> clockRunning{0};
// Identifier of the running timer (1), 0 when none.
uint32_t timerId = 0;

bool endHeld = false;
int32_t heldEnd = 0;

constexpr int64_t kTickMicroseconds = 1000000 / kTicksPerSecond;

// When the clock last advanced, for ClockMicroseconds: the clock's value then
// (high 32 bits) and the steady clock in microseconds (low 32 bits, modulo
// 2^32), in one word so that a reader on another thread gets the two of the
// same moment. A value that no longer matches the clock (a SetClock, a test
// writing the clock) counts as a tick just begun.
std::atomic<uint64_t> lastAdvance{0};
// Microseconds into its tick where the clock stopped.
std::atomic<int64_t> stoppedWithin{0};

int64_t SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MarkAdvance(int32_t clock, int64_t at)
{
    lastAdvance.store(uint64_t{static_cast<uint32_t>(clock)} << 32 | static_cast<uint32_t>(at));
}

// Microseconds since the clock reached `clock`, within its tick.
int64_t WithinTick(int32_t clock, int64_t now)
{
    const uint64_t advance = lastAdvance.load();
    if (static_cast<int32_t>(advance >> 32) != clock) return 0;
    const uint32_t since = static_cast<uint32_t>(now) - static_cast<uint32_t>(advance);
    return std::min<int64_t>(since, kTickMicroseconds - 1);
}

} // namespace

int32_t LastMainSceneEnd()
{
    int32_t lastEnd = 0;
    for (const Scene* s = mainScenes; s != nullptr; s = s->next) {
        if (s == mainScenes || s->end > lastEnd) lastEnd = s->end;
    }
    return lastEnd;
}

void StartTimer()
{
    if (timer == nullptr) timer = new PeriodicTimer;
    if (timer->Start(std::chrono::milliseconds(5), ClockTick)) timerId = 1;
}

void StopTimer()
{
    clockRunning = 0;
    if (timer != nullptr) timer->Stop();
    timerId = 0;
}

bool IsTimerRunning()
{
    return timer != nullptr && timer->Running();
}

void ClockTick()
{
    if (clockRunning.load() != 0) MarkAdvance(clockTicks.fetch_add(1) + 1, SteadyMicroseconds());
}

void StartClock()
{
    if (clockRunning.load() == 0) {
        // The time into the tick goes on from where it stopped.
        MarkAdvance(clockTicks.load(), SteadyMicroseconds() - stoppedWithin.load());
    }
    clockRunning = 1;
}

void PauseClock()
{
    if (clockRunning.exchange(0) != 0) {
        stoppedWithin = WithinTick(clockTicks.load(), SteadyMicroseconds());
    }
}

int32_t GetClock()
{
    return clockTicks.load();
}

int64_t ClockMicroseconds()
{
    const int32_t clock = clockTicks.load();
    const bool running = clockRunning.load() != 0;
    int64_t within = running ? WithinTick(clock, SteadyMicroseconds()) : stoppedWithin.load();
    // Stopped by SetClock or with the clock written since: no time into the tick.
    if (!running && static_cast<int32_t>(lastAdvance.load() >> 32) != clock) within = 0;
    return int64_t{clock} * kTickMicroseconds + within;
}

int32_t IsClockRunning()
{
    return clockRunning.load();
}

void SetClock(int32_t value, bool relative)
{
    clockRunning = 0;
    // Added in 64 bits: a relative step must not wrap around.
    int64_t next = relative ? int64_t{clockTicks.load()} + value : value;
    next = std::max<int64_t>(next, 0);
    const int32_t lastEnd = endHeld ? heldEnd : LastMainSceneEnd();
    if (next >= lastEnd) next = lastEnd;
    clockTicks = static_cast<int32_t>(next);
    stoppedWithin = 0;
    MarkAdvance(clockTicks.load(), SteadyMicroseconds());
}

void WriteClock(int32_t value)
{
    clockTicks = value;
}

void HoldTimelineEnd(bool hold)
{
    endHeld = hold;
    if (hold) heldEnd = LastMainSceneEnd();
}
