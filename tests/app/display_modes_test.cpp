/*
 * Checks the three queries over a display's mode list: ListDisplayModes, ListRefreshRates and
 * FindModeWithRate. They run against one hand-made list, where width, height and bits together
 * make a kind of mode and the refresh rate only tells modes of one kind apart. Each entry's index
 * equals its position in the list, and the tests count on that when they look up an expected mode.
 */
#include "app/display_modes.h"

#include <gtest/gtest.h>

namespace {

// A display as the system enumerates it: index, width, height, bits, rate.
const DisplayModeList kDisplay = {
    {0, 640, 480, 16, 60},  {1, 640, 480, 32, 60},   {2, 640, 480, 32, 75},   {3, 800, 600, 24, 60},
    {4, 800, 600, 32, 60},  {5, 1024, 768, 32, 60},  {6, 1024, 768, 32, 70},  {7, 1024, 768, 32, 75},
    {8, 1024, 768, 32, 85}, {9, 1280, 1024, 32, 60}, {10, 1024, 768, 32, 75}, // a repeat of mode 7's kind and rate
};

// Reduces a result to its indices, so that one comparison checks both which modes were chosen and
// their order.
std::vector<int32_t> Indices(const DisplayModeList& modes)
{
    std::vector<int32_t> indices;
    for (const DisplayMode& m : modes) indices.push_back(m.index);
    return indices;
}

TEST(DisplayModesTest, RequirementsAreExactAnyOrAtLeast)
{
    struct Case {
        const char* what;
        // Zero accepts anything, a positive number must match exactly, and a negative one is a
        // minimum: -24 takes modes of 24 and 32 bits but not of 16.
        int32_t bits, width, height;
        std::vector<int32_t> indices;
    };
    const Case cases[] = {
        {"anything: each kind once, at its lowest index", 0, 0, 0, {0, 1, 3, 4, 5, 9}},
        {"at least 32 bits", -32, 0, 0, {1, 4, 5, 9}},
        {"at least 24 bits", -24, 0, 0, {1, 3, 4, 5, 9}},
        {"exactly 16 bits", 16, 0, 0, {0}},
        {"exactly 800 wide", 0, 800, 0, {3, 4}},
        {"at least 1024 wide, 32 bits", 32, -1024, 0, {5, 9}},
        {"at least 1000 high", 0, 0, -1000, {9}},
        {"nothing that tall", 0, 0, 2000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Indices(ListDisplayModes(kDisplay, c.bits, c.width, c.height)), c.indices);
    }
    EXPECT_TRUE(ListDisplayModes(DisplayModeList{}, -32, 0, 0).empty());
}

TEST(DisplayModesTest, RefreshRatesStartWithTheDefaultAndKeepRepeats)
{
    // Mode 5's kind is 1024 x 768 at 32 bits, held by modes 5, 6, 7, 8 and 10. Their rates follow
    // the leading 0 in list order, so 75 appears twice.
    EXPECT_EQ(ListRefreshRates(kDisplay, 5), (std::vector<int32_t>{0, 60, 70, 75, 85, 75}));
    EXPECT_EQ(ListRefreshRates(kDisplay, 8), ListRefreshRates(kDisplay, 5)) << "any index of the kind gives its rates";
    EXPECT_EQ(ListRefreshRates(kDisplay, 1), (std::vector<int32_t>{0, 60, 75}))
        << "the 16-bit 640 x 480 is another kind";
    EXPECT_EQ(ListRefreshRates(kDisplay, 42), (std::vector<int32_t>{0})) << "an unknown index has only the default";
    EXPECT_EQ(ListRefreshRates(DisplayModeList{}, -1), (std::vector<int32_t>{0}));
}

TEST(DisplayModesTest, FindModeWithRateTakesTheFirstOfThatRateElseTheGivenMode)
{
    struct Case {
        const char* what;
        int32_t modeIndex, rate, expectedIndex;
    };
    // Modes 7 and 10 both run at 75, and the earlier one must win. Mode 4's kind has only 60, so
    // asking it for 75 gives mode 4 back.
    const Case cases[] = {
        {"the first mode of that rate", 5, 75, 7},           {"from any index of the kind", 8, 70, 6},
        {"rate 0: the given mode itself", 8, 0, 8},          {"a rate the kind lacks: the given mode", 5, 100, 5},
        {"a rate of another kind does not count", 4, 75, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayMode found = FindModeWithRate(kDisplay, c.modeIndex, c.rate);
        EXPECT_EQ(found.index, c.expectedIndex);
        const DisplayMode& expected = kDisplay[static_cast<size_t>(c.expectedIndex)];
        EXPECT_EQ(found.width, expected.width);
        EXPECT_EQ(found.height, expected.height);
        EXPECT_EQ(found.bits, expected.bits);
        EXPECT_EQ(found.refreshRate, expected.refreshRate);
    }
    // An index outside the list comes back unchanged with a width of 0, which is how the result
    // shows that no mode was found.
    DisplayMode unknown = FindModeWithRate(kDisplay, 42, 60);
    EXPECT_EQ(unknown.index, 42);
    EXPECT_EQ(unknown.width, 0);
}

} // namespace
