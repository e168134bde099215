// clock.h: the timeline clock, in ticks of 5 ms (200 a second).
//
// The clock counts only while it runs (StartClock until PauseClock or
// SetClock). A 5 ms timer thread (StartTimer) calls ClockTick; tools that
// drive the clock themselves write it through SetClock or WriteClock and
// leave the timer off. SetClock never puts the clock below 0 or past the largest end of the
// main scenes.
//
// Threads: ClockTick runs on the timer thread; everything else on the main
// thread, except ClockMicroseconds, which the audio device's thread calls.
// The clock's state (its ticks, whether it runs, the timer) is this
// module's own. Its two values are atomic, so reads and the increment are
// whole; a SetClock racing with a tick may lose that tick.
#pragma once

#include <cstdint>

inline constexpr int32_t kTicksPerSecond = 200;

// The 5 ms timer thread that calls ClockTick; StopTimer also stops the clock.
void StartTimer();
void StopTimer();
bool IsTimerRunning();

// One timer tick: the clock advances by 1 when it runs.
void ClockTick();
void StartClock();
void PauseClock();
int32_t GetClock();
// The clock in microseconds, read finer than its ticks: the ticks times 5000
// plus the time since the clock last advanced (at most one tick's worth, less
// a microsecond), standing still while the clock is stopped and going on
// from there when it starts again. What the music follows; any thread.
int64_t ClockMicroseconds();
int32_t IsClockRunning();
// The largest end of the main scenes, 0 when there are none: where the
// timeline ends.
int32_t LastMainSceneEnd();
// Stops the clock and sets it to `value` (added to it when `relative`),
// kept within 0 and the largest end of the main scenes (0 when none).
void SetClock(int32_t value, bool relative);
// Sets the clock to `value` as it is, running or not, without SetClock's
// bounds: for tools and tests that drive the clock themselves.
void WriteClock(int32_t value);
// While held, SetClock takes the largest end from the main scenes as they
// stood when the hold began, without reading the list. The loading phase
// holds it while the loader thread adds scenes to the list.
void HoldTimelineEnd(bool hold);
