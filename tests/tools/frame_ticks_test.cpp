// The frames tolvex-capture draws for its stills and dumps.
#include "frame_ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

namespace {

std::vector<int32_t> Take(FrameTicks ticks, size_t limit = SIZE_MAX)
{
    std::vector<int32_t> out;
    int32_t t = 0;
    while (out.size() < limit && ticks.Next(&t)) out.push_back(t);
    return out;
}

// The schedule worked out whole: every frame below the last request, then
// the requests merged in.
std::vector<int32_t> Oracle(const std::vector<int32_t>& requested, int32_t fps)
{
    if (requested.empty()) return {};
    const int32_t last = *std::max_element(requested.begin(), requested.end());
    std::vector<int32_t> ticks(requested);
    for (int64_t frame = 0; frame * 200 / fps < last; ++frame) ticks.push_back(static_cast<int32_t>(frame * 200 / fps));
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

TEST(FrameTicksTest, FramesStepFromZeroAndEachRequestIsAFrameOfItsOwn)
{
    struct Case {
        std::vector<int32_t> requested;
        int32_t fps;
        std::vector<int32_t> ticks;
    };
    const Case cases[] = {
        {{10}, 50, {0, 4, 8, 10}},
        {{8}, 50, {0, 4, 8}},
        {{0}, 50, {0}},
        {{3, 10, 3}, 50, {0, 3, 4, 8, 10}},
        {{7}, 60, {0, 3, 6, 7}}, // 200/60 rounded down per frame: 0, 3.33, 6.67
        {{-5}, 50, {-5}},        // before 0: the request alone
        {{-5, 5}, 50, {-5, 0, 4, 5}},
        {{}, 50, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(FrameTicks(c.requested, FrameRate{c.fps, 1})), c.ticks);
        EXPECT_EQ(Oracle(c.requested, c.fps), c.ticks);
    }
}

TEST(FrameTicksTest, AgreesWithTheWholeScheduleOnRandomRequests)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<int32_t> requested(random() % 5 + 1);
        for (int32_t& r : requested) r = static_cast<int32_t>(random() % 3000) - 100;
        const auto fps = static_cast<int32_t>(random() % 200 + 1);
        EXPECT_EQ(Take(FrameTicks(requested, FrameRate{fps, 1})), Oracle(requested, fps)) << "fps " << fps;
    }
}

TEST(FrameTicksTest, TheLastTickRepresentableIsReachedWithoutAListOfFrames)
{
    // 2^31 frames at 200 fps: the schedule starts at once, one tick a frame.
    const std::vector<int32_t> first = Take(FrameTicks({INT32_MAX}, FrameRate{200, 1}), 5);
    EXPECT_EQ(first, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // At 1 fps the frames are 200 ticks apart and end at the requests.
    FrameTicks ticks({INT32_MAX, INT32_MAX - 1}, FrameRate{1, 1});
    int64_t count = 0;
    int32_t t = 0, previous = INT32_MIN, last[3] = {};
    while (ticks.Next(&t)) {
        ASSERT_GT(t, previous);
        previous = t;
        last[count++ % 3] = t;
    }
    EXPECT_EQ(count, INT32_MAX / 200 + 1 + 2);
    EXPECT_EQ(last[(count - 3) % 3], INT32_MAX / 200 * 200);
    EXPECT_EQ(last[(count - 2) % 3], INT32_MAX - 1);
    EXPECT_EQ(last[(count - 1) % 3], INT32_MAX);
}

TEST(FrameTicksTest, FractionalRatesRoundEachFrameDownFromItsOwnNumber)
{
    // 60000/1001 frames a second: 3.3367 ticks a frame.
    EXPECT_EQ(Take(FrameTicks({14}, FrameRate{60000, 1001})), (std::vector<int32_t>{0, 3, 6, 10, 13, 14}));
    // Over 1001 seconds exactly 60000 frames, the last at floor(59999 * 200200 / 60000), not drifting away
    // as a step of 3 or of 3.34 ticks added up would.
    const FrameRate ntsc{60000, 1001};
    EXPECT_EQ(FramesInTicks(200 * 1001, ntsc), 60000);
    EXPECT_EQ(TicksToFrame(59999, ntsc), 200196);
    EXPECT_EQ(TicksToFrame(60000, ntsc), 200200);
}

// The clip's frames with whether each is shown, as "T" (shown) and "(T)"
// (played before the clip).
std::string ClipSchedule(int32_t from, int32_t to, FrameRate rate)
{
    ClipFrames frames(from, to, rate);
    std::string out;
    int32_t tick = 0;
    bool inClip = false;
    while (frames.Next(&tick, &inClip)) {
        out += (out.empty() ? "" : " ") + (inClip ? std::to_string(tick) : "(" + std::to_string(tick) + ")");
    }
    return out;
}

TEST(FrameTicksTest, AClipPlaysTheFramesBeforeItUnseenThenItsOwnFromItsStart)
{
    struct Case {
        int32_t from, to;
        FrameRate rate;
        const char* schedule;
        int64_t count;
    };
    const Case cases[] = {
        {0, 20, {50, 1}, "0 4 8 12 16", 5},
        {0, 21, {50, 1}, "0 4 8 12 16 20", 6},        // a frame that starts before the end is in
        {10, 20, {50, 1}, "(0) (4) (8) 10 14 18", 3}, // the clip's frames count from its start
        {8, 16, {50, 1}, "(0) (4) 8 12", 2},
        {0, 10, {60000, 1001}, "0 3 6", 3}, // 10 ticks = 2.997 frames
        {0, 1, {1, 1}, "0", 1},
        {5, 6, {200, 1}, "(0) (1) (2) (3) (4) 5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(ClipSchedule(c.from, c.to, c.rate), c.schedule);
        EXPECT_EQ(ClipFrames(c.from, c.to, c.rate).ClipFrameCount(), c.count);
        EXPECT_EQ(FramesInTicks(c.to - c.from, c.rate), c.count);
    }
}

} // namespace
