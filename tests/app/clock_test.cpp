#include "app/app_settings.h"
#include "app/clock.h"

#include "timeline_fixture.h"

#include "platform/periodic_timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using ClockTest = TimelineTest;

TEST_F(ClockTest, SetClockKeepsTheClockWithinZeroAndTheLastMainEnd)
{
    struct Case {
        const char* what;
        std::vector<int32_t> mainEnds;
        int32_t clock;
        int32_t value;
        bool relative;
        int32_t expected;
    };
    const Case cases[] = {
        {"negative absolute -> 0", {100}, 50, -5, false, 0},
        {"relative step capped at the end", {100}, 95, 10, true, 100},
        {"relative step inside", {100}, 40, 10, true, 50},
        {"relative step below 0", {100}, 3, -10, true, 0},
        {"largest end of all, not the last", {500, 200}, 0, 450, false, 450},
        {"past the largest end", {500, 200}, 0, 900, false, 500},
        {"exactly the end", {300}, 0, 300, false, 300},
        {"empty list -> 0", {}, 70, 25, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScenes();
        for (const int32_t end : c.mainEnds) CreateScene("s")->end = end;
        // An overlay's end never counts.
        addToOverlays = 1;
        CreateScene("overlay")->end = 100000;
        addToOverlays = 0;
        WriteClock(c.clock);
        StartClock();
        SetClock(c.value, c.relative);
        EXPECT_EQ(GetClock(), c.expected);
        EXPECT_EQ(IsClockRunning(), 0) << "SetClock leaves the clock stopped";
    }
}

TEST_F(ClockTest, TicksCountOnlyWhileTheClockRuns)
{
    WriteClock(10);
    ClockTick();
    EXPECT_EQ(GetClock(), 10);
    StartClock();
    ClockTick();
    ClockTick();
    EXPECT_EQ(GetClock(), 12);
    PauseClock();
    ClockTick();
    EXPECT_EQ(GetClock(), 12);
}

TEST_F(ClockTest, TheTimerAdvancesARunningClockAndStopsWithStopTimer)
{
    StartClock();
    StartTimer();
    ASSERT_TRUE(IsTimerRunning());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetClock() < 10 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(GetClock(), 10);
    StopTimer();
    EXPECT_FALSE(IsTimerRunning());
    EXPECT_EQ(IsClockRunning(), 0) << "StopTimer stops the clock";
    const int32_t stopped = GetClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(GetClock(), stopped);
}

// The clock read finer than its ticks, driven by hand (no timer): ticks
// times 5000 plus the time since the last advance, never a whole tick;
// standing still while stopped and going on from there; SetClock and a tick
// start a tick afresh.
TEST_F(ClockTest, MicrosecondsGoOnWithinATickAndStandStillWhileStopped)
{
    using namespace std::chrono;
    WriteClock(7);
    EXPECT_EQ(ClockMicroseconds(), 7 * 5000) << "stopped, never advanced: the tick itself";
    ResetScenes();
    CreateScene("s")->end = 1000;
    SetClock(40, false);
    EXPECT_EQ(ClockMicroseconds(), 40 * 5000);
    const auto started = steady_clock::now();
    StartClock();
    std::this_thread::sleep_for(milliseconds(2));
    const int64_t within = ClockMicroseconds();
    const auto elapsed = duration_cast<microseconds>(steady_clock::now() - started).count();
    EXPECT_GE(within, 40 * 5000 + 2000);
    EXPECT_LE(within, 40 * 5000 + std::min<int64_t>(elapsed + 1, 4999)); // (+1: whole microseconds)
    std::this_thread::sleep_for(milliseconds(6));
    EXPECT_EQ(ClockMicroseconds(), 40 * 5000 + 4999) << "no tick came: held just short of the next";

    ClockTick();
    const int64_t ticked = ClockMicroseconds();
    EXPECT_GE(ticked, 41 * 5000);
    EXPECT_LT(ticked, 41 * 5000 + 2500);
    std::this_thread::sleep_for(milliseconds(1));
    PauseClock();
    const int64_t paused = ClockMicroseconds();
    EXPECT_GE(paused, 41 * 5000 + 1000);
    std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(ClockMicroseconds(), paused) << "stands still while stopped";
    ClockTick();
    EXPECT_EQ(ClockMicroseconds(), paused) << "a stopped clock does not tick";
    StartClock();
    const int64_t resumed = ClockMicroseconds();
    EXPECT_GE(resumed, paused);
    EXPECT_LT(resumed, paused + 2500) << "goes on from where it stopped";
    SetClock(3, false);
    EXPECT_EQ(ClockMicroseconds(), 3 * 5000);
}

// When each tick of a PeriodicTimer ran, on the steady clock.
std::vector<std::chrono::steady_clock::time_point> tickTimes;
std::atomic<size_t> ticksRun{0};

void RecordTick()
{
    const size_t i = ticksRun.load(std::memory_order_relaxed);
    if (i < tickTimes.size()) tickTimes[i] = std::chrono::steady_clock::now();
    ticksRun.store(i + 1, std::memory_order_release);
}

// Ticks are due at absolute times: none runs early, late ones are caught
// up, and lateness does not pile up. A timer that slept 5 ms after each tick
// would fall behind by the time each tick takes, tens of ticks over 10 s.
TEST(PeriodicTimerTest, TicksKeepTheirScheduleOverTenSeconds)
{
    using namespace std::chrono;
    constexpr auto kPeriod = milliseconds(5);
    tickTimes.assign(4000, {});
    ticksRun = 0;
    PeriodicTimer timer;
    const auto before = steady_clock::now();
    ASSERT_TRUE(timer.Start(kPeriod, RecordTick));
    std::this_thread::sleep_until(before + seconds(10));
    // Every tick due by now arrives, however busy the machine (a late tick
    // is caught up, not dropped).
    const auto mark = steady_clock::now();
    const auto due = static_cast<size_t>((mark - before) / kPeriod);
    const auto giveUp = mark + seconds(5);
    while (ticksRun.load(std::memory_order_acquire) + 1 < due && steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    timer.Stop();
    const size_t run = ticksRun.load(std::memory_order_acquire);
    EXPECT_GE(run + 1, due) << "ticks were lost";

    // Tick k (from 1) is due no earlier than `before` + k periods.
    std::vector<double> lateness; // in periods
    for (size_t k = 1; k <= std::min(run, tickTimes.size()); ++k) {
        const auto at = tickTimes[k - 1];
        ASSERT_GE(at, before + k * kPeriod) << "tick " << k << " ran early";
        lateness.push_back(duration<double>(at - (before + k * kPeriod)) / kPeriod);
    }
    ASSERT_GE(lateness.size(), 1000u);
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double first = median({lateness.begin(), lateness.begin() + 200});
    const double last = median({lateness.end() - 200, lateness.end()});
    std::printf("median lateness: first 200 ticks %.3f, last 200 ticks %.3f periods\n", first, last);
    EXPECT_LT(last - first, 0.5) << "the schedule drifted";
}

} // namespace
