// Step and linear controllers (types 3 to 6 and 8 to 11) at, between,
// before and after their keys, and with keys that share a time.
#include "kel/animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

bool IsIntType(int32_t type)
{
    return type == 6 || type == 7 || type == 8;
}

// A scalar controller of `type` with (time, value) keys, added in the given
// order; the values are stored as int32 for the integer types.
std::unique_ptr<Controller> ScalarController(int32_t type, const std::vector<std::pair<int32_t, float>>& keys)
{
    std::unique_ptr<Controller> controller = CreateController(type);
    for (const auto& [time, value] : keys) {
        ScalarKey key;
        if (IsIntType(type))
            key.value.asInt = static_cast<int32_t>(value);
        else
            key.value.asFloat = value;
        controller->AddKey(time, &key);
    }
    return controller;
}

// The controller's value at `time` as a float, whatever its kind.
float ScalarAt(const Controller& controller, int32_t time)
{
    ScalarValue value;
    value.asInt = 0x7FBADBAD;
    controller.Evaluate(time, &value, sizeof value);
    if (IsIntType(controller.GetControllerType())) return static_cast<float>(value.asInt);
    return value.asFloat;
}

TEST(StepLinear, ScalarControllers)
{
    struct Case {
        int32_t type;
        std::vector<std::pair<int32_t, float>> keys;
        int32_t time;
        float expected;
    };
    const std::vector<std::pair<int32_t, float>> threeKeys = {{0, 10}, {100, 20}, {200, 0}};
    const Case cases[] = {
        // Linear float: the worked example, and past the middle key.
        {3, {{0, 10}, {100, 20}}, 25, 12.5f},
        {3, {{0, 10}, {100, 20}}, -5, 10.0f},
        {3, {{0, 10}, {100, 20}}, 1000, 20.0f},
        {3, threeKeys, 0, 10.0f},
        {3, threeKeys, 100, 20.0f},
        {3, threeKeys, 150, 10.0f},
        {3, threeKeys, 190, 2.0f},
        {3, threeKeys, 200, 0.0f},
        {3, {{-100, 4}, {-50, 8}}, -75, 6.0f},
        // Linear int: truncated toward zero, also below zero.
        {6, {{0, 0}, {3, 10}}, 1, 3.0f},
        {6, {{0, 0}, {3, 10}}, 2, 6.0f},
        {6, {{0, 0}, {3, -10}}, 1, -3.0f},
        {6, {{0, 0}, {3, -10}}, 2, -6.0f},
        {6, threeKeys, 25, 12.0f},
        {6, threeKeys, 175, 5.0f},
        {6, threeKeys, -1, 10.0f},
        {6, threeKeys, 201, 0.0f},
        // Step: the key at or before the time.
        {8, threeKeys, -1, 10.0f},
        {8, threeKeys, 99, 10.0f},
        {8, threeKeys, 100, 20.0f},
        {8, threeKeys, 199, 20.0f},
        {8, threeKeys, 200, 0.0f},
        {9, {{0, 1.5f}, {10, -2.5f}}, 9, 1.5f},
        {9, {{0, 1.5f}, {10, -2.5f}}, 10, -2.5f},
        {9, {{0, 1.5f}, {10, -2.5f}}, INT32_MIN, 1.5f},
        {9, {{0, 1.5f}, {10, -2.5f}}, INT32_MAX, -2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.time);
        EXPECT_FLOAT_EQ(ScalarAt(*ScalarController(c.type, c.keys), c.time), c.expected);
    }
}

TEST(StepLinear, KeysSharingATime)
{
    struct Case {
        const char* what;
        int32_t type;
        std::vector<std::pair<int32_t, float>> keys; // in the order added
        int32_t time;
        float expected;
    };
    const Case cases[] = {
        // Keys 0:1, 10:2, 10:3, 20:4. At 10 the bisection meets the first
        // 10; on either side the neighbouring interval is used, so the value
        // jumps from 2 to 3 at time 10.
        {"inner tie at its time", 3, {{0, 1}, {10, 2}, {10, 3}, {20, 4}}, 10, 2.0f},
        {"inner tie before", 3, {{0, 1}, {10, 2}, {10, 3}, {20, 4}}, 5, 1.5f},
        {"inner tie after", 3, {{0, 1}, {10, 2}, {10, 3}, {20, 4}}, 15, 3.5f},
        // An added key with the time of the last goes after it and wins.
        {"tie at the end", 3, {{0, 1}, {10, 2}, {10, 3}}, 10, 3.0f},
        {"tie at the end, before", 3, {{0, 1}, {10, 2}, {10, 3}}, 5, 1.5f},
        // At the first time the first key wins; just after it, the later of
        // the pair starts the interval.
        {"tie at the start", 3, {{0, 1}, {0, 2}, {10, 3}}, 0, 1.0f},
        {"tie at the start, after", 3, {{0, 1}, {0, 2}, {10, 3}}, 5, 2.5f},
        {"all at one time", 6, {{7, 1}, {7, 2}, {7, 3}}, 7, 3.0f},
        {"all at one time, before", 6, {{7, 1}, {7, 2}, {7, 3}}, 6, 1.0f},
        {"step tie", 8, {{0, 1}, {10, 2}, {10, 3}, {20, 4}}, 15, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(ScalarAt(*ScalarController(c.type, c.keys), c.time), c.expected);
    }
}

TEST(StepLinear, VectorControllers)
{
    struct Case {
        int32_t type;
        int32_t time;
        Float3 expected;
    };
    const Case cases[] = {
        {10, -1, {1, 2, 3}}, {10, 0, {1, 2, 3}},      {10, 49, {1, 2, 3}},   {10, 50, {4, 5, 6}},
        {10, 99, {4, 5, 6}}, {10, 1000, {-2, 0, 10}}, {4, -1, {1, 2, 3}},    {4, 25, {2.5f, 3.5f, 4.5f}},
        {4, 50, {4, 5, 6}},  {4, 75, {1, 2.5f, 8}},   {4, 100, {-2, 0, 10}}, {4, 101, {-2, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.time);
        const std::unique_ptr<Controller> controller = CreateController(c.type);
        VectorKey key;
        key.value = {-2, 0, 10};
        controller->AddKey(100, &key);
        key.value = {1, 2, 3};
        controller->AddKey(0, &key);
        key.value = {4, 5, 6};
        controller->AddKey(50, &key);
        Float3 value{NAN, NAN, NAN};
        controller->Evaluate(c.time, &value, sizeof value);
        EXPECT_FLOAT_EQ(value.x, c.expected.x);
        EXPECT_FLOAT_EQ(value.y, c.expected.y);
        EXPECT_FLOAT_EQ(value.z, c.expected.z);
    }
}

TEST(StepLinear, RotationControllers)
{
    const float c45 = std::sqrt(0.5f);
    const float c225 = std::cos(0.3926991f);
    const float s225 = std::sin(0.3926991f);
    const float c675 = std::cos(1.1780972f);
    const float s675 = std::sin(1.1780972f);
    const Quat4 identity = Quat4::Identity();
    const Quat4 quarterTurn{c45, 0, 0, c45};          // 90 degrees about z
    const Quat4 quarterTurnNegated{-c45, 0, 0, -c45}; // the same turn, the other sign
    struct Case {
        const char* what;
        int32_t type;
        Quat4 second; // key at 100; identity at 0
        int32_t time;
        Quat4 expected;
    };
    const Case cases[] = {
        {"slerp halfway", 5, quarterTurn, 50, {c225, 0, 0, s225}},
        {"slerp at the key", 5, quarterTurn, 100, quarterTurn},
        {"slerp before", 5, quarterTurn, -10, identity},
        {"slerp after", 5, quarterTurn, 500, quarterTurn},
        // No flip toward the shorter arc: 135 degrees of quaternion arc,
        // halfway at 67.5.
        {"slerp takes the arc as given", 5, quarterTurnNegated, 50, {c675, 0, 0, -s675}},
        {"step holds", 11, quarterTurn, 99, identity},
        {"step at the key", 11, quarterTurn, 100, quarterTurn},
        // Unnormalised keys are used as they are.
        {"step unnormalised", 11, {2, 0, 0, 0}, 100, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Controller> controller = CreateController(c.type);
        RotationKey key;
        controller->AddKey(0, &key);
        key.value = c.second;
        controller->AddKey(100, &key);
        Quat4 value{NAN, NAN, NAN, NAN};
        controller->Evaluate(c.time, &value, sizeof value);
        EXPECT_NEAR(value.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(value.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(value.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(value.z, c.expected.z, 1e-6f);
    }
}

TEST(StepLinear, IntegerControllersStayDefinedAtTheInt32Limits)
{
    // Single precision rounds INT32_MAX up to 2^31, which no int32 holds:
    // the result saturates instead of being undefined.
    const std::unique_ptr<Controller> controller = ScalarController(6, {{0, 0}, {10, 0}});
    ScalarKey key;
    key.value.asInt = INT32_MAX;
    controller->SetKey(0, &key);
    controller->SetKey(1, &key);
    int32_t value = 0;
    controller->Evaluate(5, &value, sizeof value);
    EXPECT_EQ(value, INT32_MAX);
    key.value.asInt = INT32_MIN;
    controller->SetKey(0, &key);
    controller->SetKey(1, &key);
    controller->Evaluate(5, &value, sizeof value);
    EXPECT_EQ(value, INT32_MIN);
}

TEST(StepLinear, TimesFarApartInterpolateWithoutOverflow)
{
    // The time difference exceeds the int32 range.
    const std::unique_ptr<Controller> controller = ScalarController(3, {{INT32_MIN, 0}, {INT32_MAX, 1}});
    EXPECT_FLOAT_EQ(ScalarAt(*controller, 0), 0.5f);
    EXPECT_FLOAT_EQ(ScalarAt(*controller, INT32_MAX - 1), 1.0f);
}

} // namespace
