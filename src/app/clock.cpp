// The clock operations and the 5 ms timer.
#include "clock.h"

#include "app_settings.h"
#include "periodic_timer.h"
#include "scene/scene.h"
#include "scene/scene_globals.h"

#include <algorithm>
#include <chrono>

namespace {

// Never destroyed: a process that ends through exit() with the timer still
// running must not meet a joinable thread in a static destructor.
PeriodicTimer* timer = nullptr;

bool endHeld = false;
int32_t heldEnd = 0;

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
    if (timer->Start(std::chrono::milliseconds(5), ClockTick)) appSettings.timerId = 1;
}

void StopTimer()
{
    appSettings.clockRunning = 0;
    if (timer != nullptr) timer->Stop();
    appSettings.timerId = 0;
}

bool IsTimerRunning() { return timer != nullptr && timer->Running(); }

void ClockTick()
{
    if (appSettings.clockRunning.load() != 0) appSettings.clock.fetch_add(1);
}

void StartClock() { appSettings.clockRunning = 1; }

void PauseClock() { appSettings.clockRunning = 0; }

int32_t GetClock() { return appSettings.clock.load(); }

int32_t IsClockRunning() { return appSettings.clockRunning.load(); }

void SetClock(int32_t value, bool relative)
{
    appSettings.clockRunning = 0;
    // Added in 64 bits: a relative step must not wrap around.
    int64_t next = relative ? int64_t{appSettings.clock.load()} + value : value;
    next = std::max<int64_t>(next, 0);
    const int32_t lastEnd = endHeld ? heldEnd : LastMainSceneEnd();
    if (next >= lastEnd) next = lastEnd;
    appSettings.clock = static_cast<int32_t>(next);
}

void HoldTimelineEnd(bool hold)
{
    endHeld = hold;
    if (hold) heldEnd = LastMainSceneEnd();
}
