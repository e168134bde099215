// The frames tolvex-capture draws for its stills and dumps.
#include "frame_ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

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
        {{7}, 60, {0, 3, 6, 7}},   // 200/60 rounded down per frame: 0, 3.33, 6.67
        {{-5}, 50, {-5}},          // before 0: the request alone
        {{-5, 5}, 50, {-5, 0, 4, 5}},
        {{}, 50, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(FrameTicks(c.requested, c.fps)), c.ticks);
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
        EXPECT_EQ(Take(FrameTicks(requested, fps)), Oracle(requested, fps)) << "fps " << fps;
    }
}

TEST(FrameTicksTest, TheLastTickRepresentableIsReachedWithoutAListOfFrames)
{
    // 2^31 frames at 200 fps: the schedule starts at once, one tick a frame.
    const std::vector<int32_t> first = Take(FrameTicks({INT32_MAX}, 200), 5);
    EXPECT_EQ(first, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // At 1 fps the frames are 200 ticks apart and end at the requests.
    FrameTicks ticks({INT32_MAX, INT32_MAX - 1}, 1);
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

} // namespace
