#include "app_settings.h"
#include "clock.h"

#include "timeline_fixture.h"

#include <chrono>
#include <thread>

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
        appSettings.clock = c.clock;
        StartClock();
        SetClock(c.value, c.relative);
        EXPECT_EQ(GetClock(), c.expected);
        EXPECT_EQ(IsClockRunning(), 0) << "SetClock leaves the clock stopped";
    }
}

TEST_F(ClockTest, TicksCountOnlyWhileTheClockRuns)
{
    appSettings.clock = 10;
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

} // namespace
