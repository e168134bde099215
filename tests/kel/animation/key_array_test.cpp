// KeyArray: insertion order and its tie-breaks, the evaluation search, and
// growth in steps of 256 with identity-filled rotation records.
#include "kel/animation/key_array.h"
#include "kel/animation/key_records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Each key's value tells the keys apart: the order in which it was added.
std::unique_ptr<KeyArray<ScalarKey>> Added(std::initializer_list<int32_t> times)
{
    auto keys = std::make_unique<KeyArray<ScalarKey>>();
    int32_t tag = 0;
    for (int32_t time : times) {
        ScalarKey key;
        // The tag goes in as an integer value, so keys that share a time can still be told apart:
        // { 10, 20, 20 } stores the tags 0, 1 and 2.
        key.value.asInt = tag++;
        keys->Add(time, key);
    }
    return keys;
}

// (time, tag) of every key in storage order.
std::vector<std::pair<int32_t, int32_t>> Contents(const KeyArray<ScalarKey>& keys)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < keys.Count(); ++i) out.emplace_back(keys.At(i).time, keys.At(i).value.asInt);
    return out;
}

TEST(KeyArray, InsertionKeepsTimeOrderWithItsTieBreaks)
{
    struct Case {
        const char* what;
        std::initializer_list<int32_t> times;
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    const Case cases[] = {
        {"ascending appends", {10, 20, 30}, {{10, 0}, {20, 1}, {30, 2}}},
        {"out of order", {30, 10, 20}, {{10, 1}, {20, 2}, {30, 0}}},
        {"descending", {30, 20, 10, 0}, {{0, 3}, {10, 2}, {20, 1}, {30, 0}}},
        {"negative times", {0, -5, 5, -10}, {{-10, 3}, {-5, 1}, {0, 0}, {5, 2}}},
        // Equal to the last key: after it.
        {"equal to the last", {10, 20, 20, 20}, {{10, 0}, {20, 1}, {20, 2}, {20, 3}}},
        // Equal to the first key (not also the last): at index 1, ahead of
        // earlier keys of that time.
        {"equal to the first", {10, 30, 10, 10}, {{10, 0}, {10, 3}, {10, 2}, {30, 1}}},
        // Equal to an inner key the bisection meets: right after it.
        {"equal to an inner key", {0, 10, 20, 30, 40, 20}, {{0, 0}, {10, 1}, {20, 2}, {20, 5}, {30, 3}, {40, 4}}},
        // Bisection without a match: after the last smaller key.
        {"between inner keys",
         {0, 10, 20, 30, 40, 25, 5},
         {{0, 0}, {5, 6}, {10, 1}, {20, 2}, {25, 5}, {30, 3}, {40, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Contents(*Added(c.times)), c.expected);
    }
}

TEST(KeyArray, InsertionAmongSeveralEqualInnerKeysFollowsTheBisection)
{
    // Keys 0, 20, 20, 20, 20, 40: the first probe (mid 2) hits a 20, so a
    // new 20 goes to index 3, between the old ones.
    const auto keys = Added({0, 20, 20, 20, 20, 40});
    EXPECT_EQ(keys->InsertionIndex(20), 3);
    EXPECT_EQ(keys->InsertionIndex(-1), 0);
    EXPECT_EQ(keys->InsertionIndex(0), 1);
    EXPECT_EQ(keys->InsertionIndex(40), 6);
    EXPECT_EQ(keys->InsertionIndex(39), 5);
    EXPECT_EQ(keys->InsertionIndex(1), 1);
}

// Add returns the new count and not the index of the key: adding time 3 after time 7 returns 2
// although the key lands at index 0.
TEST(KeyArray, AddReturnsTheCountAndStoresTheGivenTime)
{
    KeyArray<ScalarKey> keys;
    ScalarKey key;
    key.time = 999; // the record's own time is replaced by the argument
    key.value.asFloat = 2.5f;
    EXPECT_EQ(keys.Add(7, key), 1);
    EXPECT_EQ(keys.Add(3, key), 2);
    EXPECT_EQ(keys.At(0).time, 3);
    EXPECT_EQ(keys.At(1).time, 7);
    EXPECT_EQ(keys.At(1).value.asFloat, 2.5f);
}

TEST(KeyArray, Search)
{
    struct Case {
        int32_t time;
        int32_t index;
        bool exact;
    };
    // Keys at 0, 10, 20, 30, 40.
    const auto keys = Added({0, 10, 20, 30, 40});
    const Case cases[] = {
        {-1, -1, false}, {0, 0, true},          {1, 0, false},          {10, 1, true},  {15, 1, false},
        {20, 2, true},   {29, 2, false},        {30, 3, true},          {39, 3, false}, {40, 4, true},
        {41, 4, false},  {INT32_MAX, 4, false}, {INT32_MIN, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const KeySearch found = keys->Search(c.time);
        EXPECT_EQ(found.index, c.index);
        EXPECT_EQ(found.exact, c.exact);
    }
}

TEST(KeyArray, SearchAmongEqualTimes)
{
    struct Case {
        const char* what;
        std::initializer_list<int32_t> times;
        int32_t time;
        int32_t index;
    };
    const Case cases[] = {
        {"the last key when it has the time", {0, 10, 10, 10}, 10, 3},
        {"else the first key", {10, 10, 10, 20}, 10, 0},
        {"else the key the bisection meets", {0, 20, 20, 20, 20, 40}, 20, 2},
        {"single key", {5}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeySearch found = Added(c.times)->Search(c.time);
        EXPECT_EQ(found.index, c.index);
        EXPECT_TRUE(found.exact);
    }
}

TEST(KeyArray, GrowsInStepsOf256AndKeepsCapacityOnRemove)
{
    KeyArray<ScalarKey> keys;
    EXPECT_EQ(keys.GrowStep(), 256);
    EXPECT_EQ(keys.Capacity(), 0);
    EXPECT_EQ(keys.Data(), nullptr);
    ScalarKey key;
    for (int32_t i = 0; i < 256; ++i) {
        key.value.asInt = i;
        keys.Add(i, key);
    }
    EXPECT_EQ(keys.Capacity(), 256);
    key.value.asInt = 256;
    EXPECT_EQ(keys.Add(256, key), 257);
    EXPECT_EQ(keys.Capacity(), 512);
    for (int32_t i = 0; i < 257; ++i) ASSERT_EQ(keys.At(i).value.asInt, i) << "copied over on growth";

    keys.Remove(0);
    EXPECT_EQ(keys.Count(), 256);
    EXPECT_EQ(keys.Capacity(), 512);
    EXPECT_EQ(keys.At(0).value.asInt, 1);
    EXPECT_EQ(keys.At(255).value.asInt, 256);

    keys.Free();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(keys.Capacity(), 0);
    EXPECT_EQ(keys.Data(), nullptr);
    keys.Remove(0); // nothing to remove
    EXPECT_EQ(keys.Count(), 0);
}

TEST(KeyArray, RemoveClosesTheGap)
{
    const auto keys = Added({0, 10, 20, 30});
    keys->Remove(1);
    EXPECT_EQ(Contents(*keys), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {20, 2}, {30, 3}}));
    keys->Remove(2);
    EXPECT_EQ(Contents(*keys), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {20, 2}}));
}

template <typename Key>
void ExpectUnusedRecordsAreIdentity(const KeyArray<Key>& keys, int32_t from)
{
    for (int32_t i = from; i < keys.Capacity(); ++i) {
        const Key& key = keys.Data()[i];
        ASSERT_EQ(key.value.w, 1.0f) << i;
        ASSERT_EQ(key.value.x, 0.0f) << i;
        ASSERT_EQ(key.value.y, 0.0f) << i;
        ASSERT_EQ(key.value.z, 0.0f) << i;
        if constexpr (requires { key.inControl; }) {
            ASSERT_EQ(key.inControl.w, 1.0f) << i;
            ASSERT_EQ(key.outControl.w, 1.0f) << i;
            ASSERT_EQ(key.inControl.x + key.inControl.y + key.inControl.z, 0.0f) << i;
            ASSERT_EQ(key.outControl.x + key.outControl.y + key.outControl.z, 0.0f) << i;
        }
    }
}

TEST(KeyArray, NewRotationBlocksStartAsIdentity)
{
    KeyArray<RotationKey> rotations;
    KeyArray<TcbRotationKey> tcbRotations;
    RotationKey rotation;
    rotation.value = {0.0f, 1.0f, 0.0f, 0.0f};
    TcbRotationKey tcbRotation;
    tcbRotation.value = {0.0f, 0.0f, 1.0f, 0.0f};
    tcbRotation.inControl = {0.0f, 0.0f, 0.0f, 1.0f};
    tcbRotation.outControl = {0.5f, 0.5f, 0.5f, 0.5f};
    // Through a second growth, so that the fill is checked on a block that
    // replaced an earlier one.
    for (int32_t i = 0; i < 300; ++i) {
        rotations.Add(i, rotation);
        tcbRotations.Add(i, tcbRotation);
    }
    ASSERT_EQ(rotations.Capacity(), 512);
    ASSERT_EQ(tcbRotations.Capacity(), 512);
    ExpectUnusedRecordsAreIdentity(rotations, 300);
    ExpectUnusedRecordsAreIdentity(tcbRotations, 300);
    EXPECT_EQ(rotations.At(299).value.x, 1.0f);
    EXPECT_EQ(tcbRotations.At(299).outControl.w, 0.5f);
}

} // namespace
