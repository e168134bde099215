// TCB controllers (types 0, 1, 2, 7): Ease, the tangents and control
// rotations that Prepare derives, and evaluation inside intervals, checked
// against values worked out by hand.
#include "kel/animation/animation.h"
#include "kel/animation/tcb_ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Ease, ReshapesTheFraction)
{
    struct Case {
        float s, a, b, expected;
    };
    const Case cases[] = {
        {0.3f, 0, 0, 0.3f},        // no ease
        {0.3f, 0.5f, -0.5f, 0.3f}, // a sum of exactly 0 is no ease either
        {0.3f, 1, 0, 0.09f},       // k = 1: s squared
        {0.7f, 1, 0, 0.49f},
        {0.25f, 1, 1, 0.125f},        // halved to 0.5 each: 2 s^2 ...
        {0.75f, 1, 1, 0.875f},        // ... and 1 - 2 (1 - s)^2
        {0.1f, 0.2f, 0.2f, 0.03125f}, // accelerating: (k / a) s^2, k = 1 / 1.6
        {0.5f, 0.2f, 0.2f, 0.5f},     // constant speed: k (2 s - a)
        {0.3f, 0.2f, 0.2f, 0.25f},
        {0.95f, 0.2f, 0.2f, 0.9921875f}, // decelerating
        {0.5f, 0, 1, 0.75f},             // ease in only: 1 - (1 - s)^2
        {0.5f, 1.5f, 0.5f, 1.0f / 3.0f}, // scaled to 0.75 and 0.25
        {0.9f, 1.5f, 0.5f, 0.96f},
        {0.0f, 0.3f, 0.4f, 0.0f},
        {1.0f, 0.3f, 0.4f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "s " << c.s << " a " << c.a << " b " << c.b);
        EXPECT_FLOAT_EQ(Ease(c.s, c.a, c.b), c.expected);
    }
}

TEST(Ease, IsContinuousAtItsJoints)
{
    const float a = 0.3f;
    const float b = 0.4f;
    for (float joint : {a, 1.0f - b}) {
        SCOPED_TRACE(joint);
        EXPECT_NEAR(Ease(std::nextafter(joint, 0.0f), a, b), Ease(joint, a, b), 1e-6f);
    }
}

// A key as the tests write it: time, value and the five spline parameters.
template <typename Value>
struct KeyData {
    int32_t time;
    Value value;
    float tension = 0, continuity = 0, bias = 0, easeOut = 0, easeIn = 0;
};

// A prepared TCB controller of `type` with these keys; `setValue` puts a
// test value into the controller's key record.
template <typename Key, typename Value, typename SetValue>
std::unique_ptr<Controller> PreparedTcb(int32_t type, const std::vector<KeyData<Value>>& keys, SetValue setValue)
{
    std::unique_ptr<Controller> controller = CreateController(type);
    for (const KeyData<Value>& k : keys) {
        Key key;
        key.tension = k.tension;
        key.continuity = k.continuity;
        key.bias = k.bias;
        key.easeOut = k.easeOut;
        key.easeIn = k.easeIn;
        setValue(key, k.value);
        controller->AddKey(k.time, &key);
    }
    controller->Prepare();
    return controller;
}

using ScalarKeyData = KeyData<float>;

// A prepared type 0 or 7 controller with these keys.
std::unique_ptr<Controller> TcbScalar(int32_t type, const std::vector<ScalarKeyData>& keys)
{
    return PreparedTcb<TcbScalarKey>(type, keys, [type](TcbScalarKey& key, float value) {
        if (type == 7)
            key.value.asInt = static_cast<int32_t>(value);
        else
            key.value.asFloat = value;
    });
}

float FloatAt(const Controller& controller, int32_t time)
{
    float value = NAN;
    controller.Evaluate(time, &value, sizeof value);
    return value;
}

int32_t IntAt(const Controller& controller, int32_t time)
{
    int32_t value = INT32_MIN;
    controller.Evaluate(time, &value, sizeof value);
    return value;
}

TEST(TcbScalar, WorkedExamples)
{
    struct Case {
        const char* what;
        int32_t type;
        std::vector<ScalarKeyData> keys;
        int32_t time;
        float expected;
    };
    const std::vector<ScalarKeyData> straight = {{0, 0}, {100, 10}};
    const std::vector<ScalarKeyData> eased = {{.time = 0, .value = 0, .easeOut = 1}, {100, 10}};
    const std::vector<ScalarKeyData> peak = {{0, 0}, {.time = 10, .value = 10, .tension = 1}, {20, 0}};
    // Uneven spacing: the middle key's tangents are scaled by 4/3 (out) and
    // 2/3 (in).
    const std::vector<ScalarKeyData> uneven = {{0, 0}, {4, 10}, {12, 40}};
    const Case cases[] = {
        {"two keys move in a straight line", 0, straight, 50, 5.0f},
        {"two keys, a quarter", 0, straight, 25, 2.5f},
        {"ease out on the first key", 0, eased, 50, 2.5f},
        {"before the first key", 0, eased, -1, 0.0f},
        {"after the last key", 0, eased, 101, 10.0f},
        // Zero slope at the tensioned middle key: 9.81 on both sides.
        {"tension 1, arriving", 0, peak, 9, 9.81f},
        {"tension 1, at the key", 0, peak, 10, 10.0f},
        {"tension 1, leaving", 0, peak, 11, 9.81f},
        {"uneven, second interval", 0, uneven, 6, 17.03125f},
        {"uneven, first interval", 0, uneven, 1, 2.34375f},
        // The integer controller truncates its tangents (26 and 13 here)
        // and its result.
        {"int, truncated third", 7, {{0, 0}, {3, 10}}, 1, 3.0f},
        {"int, truncated two thirds", 7, {{0, 0}, {3, 10}}, 2, 6.0f},
        {"int, uneven, second interval", 7, uneven, 6, 16.0f},
        {"int, uneven, first interval", 7, uneven, 1, 2.0f},
        {"int, below zero", 7, {{0, 0}, {3, -10}}, 1, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Controller> controller = TcbScalar(c.type, c.keys);
        if (c.type == 7)
            EXPECT_EQ(IntAt(*controller, c.time), static_cast<int32_t>(c.expected));
        else
            EXPECT_NEAR(FloatAt(*controller, c.time), c.expected, 1e-5f);
    }
}

TEST(TcbScalar, PrepareDerivesTangents)
{
    // Keys 0, 10, 0 at times 0, 10, 30; the middle key has T 0.5, C 0.5,
    // B 0.25: g1 = 12.5, g2 = -7.5, out = -1.25 * 4/3, in = 3.75 * 2/3.
    const std::vector<ScalarKeyData> keys = {
        {0, 0}, {.time = 10, .value = 10, .tension = 0.5f, .continuity = 0.5f, .bias = 0.25f}, {30, 0}};
    const std::unique_ptr<Controller> floats = TcbScalar(0, keys);
    TcbScalarKey key;
    floats->GetKey(0, &key);
    EXPECT_FLOAT_EQ(key.outTangent.asFloat, 10.0f);
    floats->GetKey(1, &key);
    EXPECT_FLOAT_EQ(key.outTangent.asFloat, -5.0f / 3.0f);
    EXPECT_FLOAT_EQ(key.inTangent.asFloat, 2.5f);
    floats->GetKey(2, &key);
    EXPECT_FLOAT_EQ(key.inTangent.asFloat, -10.0f);

    // In integers: g1 = 12, g2 = -7, g3 = -19; out = trunc(-1.125) = -1,
    // then trunc(-4/3) = -1; in = trunc(3.625) = 3, then trunc(2) = 2.
    const std::unique_ptr<Controller> ints = TcbScalar(7, keys);
    ints->GetKey(0, &key);
    EXPECT_EQ(key.outTangent.asInt, 10);
    ints->GetKey(1, &key);
    EXPECT_EQ(key.outTangent.asInt, -1);
    EXPECT_EQ(key.inTangent.asInt, 2);
    ints->GetKey(2, &key);
    EXPECT_EQ(key.inTangent.asInt, -10);

    // The tensioned peak has flat tangents.
    const std::unique_ptr<Controller> peak = TcbScalar(0, {{0, 0}, {.time = 10, .value = 10, .tension = 1}, {20, 0}});
    peak->GetKey(1, &key);
    EXPECT_EQ(key.outTangent.asFloat, 0.0f);
    EXPECT_EQ(key.inTangent.asFloat, 0.0f);
}

TEST(TcbScalar, TangentsWaitForPrepare)
{
    // Keys added after Prepare leave the tangents as they were: the
    // original two keys keep moving in a straight line with their old
    // tangents of 10, and the new key's tangents are still zero.
    const std::unique_ptr<Controller> controller = TcbScalar(0, {{0, 0}, {100, 10}});
    TcbScalarKey key;
    key.value.asFloat = 30.0f;
    controller->AddKey(200, &key);
    EXPECT_NEAR(FloatAt(*controller, 50), 5.0f, 1e-5f);
    controller->GetKey(1, &key);
    EXPECT_EQ(key.outTangent.asFloat, 0.0f);
    controller->Prepare();
    controller->GetKey(1, &key);
    EXPECT_FLOAT_EQ(key.outTangent.asFloat, 15.0f);
}

TEST(TcbScalar, KeysSharingATimeStayDefined)
{
    // Three keys at one time give the middle key tangents of 0/0; the
    // integer controller must still produce integers, and no interval of
    // length zero is interpolated.
    for (int32_t type : {0, 7}) {
        SCOPED_TRACE(type);
        const std::unique_ptr<Controller> controller = TcbScalar(type, {{0, 0}, {10, 5}, {10, 6}, {10, 7}, {20, 0}});
        if (type == 7) {
            TcbScalarKey key;
            controller->GetKey(2, &key);
            EXPECT_EQ(key.outTangent.asInt, 0);
            EXPECT_EQ(key.inTangent.asInt, 0);
            EXPECT_EQ(IntAt(*controller, 10), 6);
            EXPECT_EQ(IntAt(*controller, 0), 0);
        } else {
            EXPECT_EQ(FloatAt(*controller, 10), 6.0f);
            EXPECT_TRUE(std::isfinite(FloatAt(*controller, 5)));
            EXPECT_TRUE(std::isfinite(FloatAt(*controller, 15)));
        }
    }
}

using VectorKeyData = KeyData<Float3>;

std::unique_ptr<Controller> TcbVector(const std::vector<VectorKeyData>& keys)
{
    return PreparedTcb<TcbVectorKey>(1, keys, [](TcbVectorKey& key, Float3 value) { key.value = value; });
}

TEST(TcbVector, Evaluation)
{
    struct Case {
        const char* what;
        std::vector<VectorKeyData> keys;
        int32_t time;
        Float3 expected;
    };
    const Float3 zero{0, 0, 0};
    const Float3 far{10, 20, -10};
    // x as in the scalar example with uneven spacing; y and z scaled. The
    // extra (1 - u) and u factors give 17.1484375 where the scalar form
    // gives 17.03125.
    const std::vector<VectorKeyData> uneven = {{0, zero}, {4, {10, 20, -10}}, {12, {40, 80, -40}}};
    const Case cases[] = {
        {"two keys move in a straight line", {{0, zero}, {100, far}}, 25, {2.5f, 5, -2.5f}},
        {"ease out on the first key", {{.time = 0, .value = zero, .easeOut = 1}, {100, far}}, 50, {2.5f, 5, -2.5f}},
        {"ease in on the last key", {{0, zero}, {.time = 100, .value = far, .easeIn = 1}}, 50, {7.5f, 15, -7.5f}},
        {"uneven, second interval", uneven, 6, {17.1484375f, 34.296875f, -17.1484375f}},
        {"uneven, first interval", uneven, 1, {2.4609375f, 4.921875f, -2.4609375f}},
        {"at the middle key", uneven, 4, {10, 20, -10}},
        {"before", uneven, -3, zero},
        {"after", uneven, 13, {40, 80, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Float3 value{NAN, NAN, NAN};
        TcbVector(c.keys)->Evaluate(c.time, &value, sizeof value);
        EXPECT_NEAR(value.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(value.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(value.z, c.expected.z, 1e-5f);
    }
}

TEST(TcbVector, PrepareWorksPerComponent)
{
    // The scalar example's values in x, twice them in y, negated in z.
    const std::unique_ptr<Controller> controller = TcbVector(
        {{0, {0, 0, 0}},
         {.time = 10, .value = {10, 20, -10}, .tension = 0.5f, .continuity = 0.5f, .bias = 0.25f},
         {30, {0, 0, 0}}});
    TcbVectorKey key;
    controller->GetKey(1, &key);
    EXPECT_FLOAT_EQ(key.outTangent.x, -5.0f / 3.0f);
    EXPECT_FLOAT_EQ(key.outTangent.y, -10.0f / 3.0f);
    EXPECT_FLOAT_EQ(key.outTangent.z, 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(key.inTangent.x, 2.5f);
    EXPECT_FLOAT_EQ(key.inTangent.y, 5.0f);
    EXPECT_FLOAT_EQ(key.inTangent.z, -2.5f);
    controller->GetKey(2, &key);
    EXPECT_FLOAT_EQ(key.inTangent.x, -10.0f);
    EXPECT_FLOAT_EQ(key.inTangent.y, -20.0f);
    EXPECT_FLOAT_EQ(key.inTangent.z, 10.0f);
}

// A turn about z whose quaternion has the half-angle `phi`. All keys below
// lie on this one great circle, where Slerp moves the half-angle linearly,
// so expected values follow from plane geometry.
Quat4 AboutZ(double phi)
{
    return {static_cast<float>(std::cos(phi)), 0, 0, static_cast<float>(std::sin(phi))};
}

// The half-angle of Normalize (AboutZ (a) + f * AboutZ (b)).
double BisectorAngle(double a, double b, double f)
{
    return a + std::atan2(f * std::sin(b - a), 1.0 + f * std::cos(b - a));
}

// The cubic Bezier of half-angles at u.
double BezierAngle(double c0, double c1, double c2, double c3, double u)
{
    const double v = 1.0 - u;
    return v * v * v * c0 + 3 * v * v * u * c1 + 3 * v * u * u * c2 + u * u * u * c3;
}

using RotationKeyData = KeyData<Quat4>;

std::unique_ptr<Controller> TcbRotation(const std::vector<RotationKeyData>& keys)
{
    return PreparedTcb<TcbRotationKey>(2, keys, [](TcbRotationKey& key, Quat4 value) { key.value = value; });
}

void ExpectQuat(const Quat4& actual, const Quat4& expected, float scale = 1.0f)
{
    EXPECT_NEAR(actual.w, expected.w * scale, 1e-5f);
    EXPECT_NEAR(actual.x, expected.x * scale, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y * scale, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z * scale, 1e-5f);
}

TEST(TcbRotation, Evaluation)
{
    const double third = 0.1; // a third of the 0.3 steps below
    struct Case {
        const char* what;
        std::vector<RotationKeyData> keys;
        int32_t time;
        double expectedAngle;
    };
    // Two keys: controls at 1/3 along the arc, whose Bezier points lie at
    // 1/6 and 5/6, so a quarter of the way in time moves 0.203125 of the arc.
    const std::vector<RotationKeyData> two = {{0, AboutZ(0)}, {100, AboutZ(0.6)}};
    // Three keys with uneven spacing: the middle key's outgoing control
    // (half-angle 0.4) is scaled by 2/3, its incoming one (0.2) by 4/3.
    const std::vector<RotationKeyData> uneven = {{0, AboutZ(0)}, {10, AboutZ(0.3)}, {30, AboutZ(0.6)}};
    const double outgoingPoint = BisectorAngle(0.3, 0.4, 2.0 / 3.0);
    const double incomingPoint = BisectorAngle(0.3, 0.2, 4.0 / 3.0);
    const Case cases[] = {
        {"two keys, halfway", two, 50, 0.3},
        {"two keys, a quarter", two, 25, 0.6 * 0.203125},
        {"ease out on the first key",
         {{.time = 0, .value = AboutZ(0), .easeOut = 1}, {100, AboutZ(0.6)}},
         50,
         0.6 * 0.203125},
        {"uneven, second interval", uneven, 20, BezierAngle(0.3, outgoingPoint, 0.55, 0.6, 0.5)},
        {"uneven, first interval", uneven, 5, BezierAngle(0, third / 2, incomingPoint, 0.3, 0.5)},
        {"at the middle key", uneven, 10, 0.3},
        {"before", uneven, -1, 0},
        {"after", uneven, 31, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quat4 value{NAN, NAN, NAN, NAN};
        TcbRotation(c.keys)->Evaluate(c.time, &value, sizeof value);
        ExpectQuat(value, AboutZ(c.expectedAngle));
    }
}

TEST(TcbRotation, PrepareDerivesControls)
{
    // Evenly spaced keys (factors 1) on one arc; the middle key has
    // T 0.5, C 0.5, B 0.5: A = 0.45, D = 0.35, S+ = 0.375, S- = 0.425, so
    // inControl = 0.3 - 0.5 * 0.125 and outControl = 0.3 + 0.5 * 0.075.
    // The first key (T 0.5, C 1, B 0.5) gets its control at
    // 0.5 * 1.5 / 3 of the arc to the next key; the last (C 1, B 1) at 0.
    const std::unique_ptr<Controller> even = TcbRotation({
        {.time = 0, .value = AboutZ(0), .tension = 0.5f, .continuity = 1, .bias = 0.5f},
        {.time = 10, .value = AboutZ(0.3), .tension = 0.5f, .continuity = 0.5f, .bias = 0.5f},
        {.time = 20, .value = AboutZ(0.6), .continuity = 1, .bias = 1},
    });
    TcbRotationKey key;
    even->GetKey(0, &key);
    ExpectQuat(key.outControl, AboutZ(0.075));
    ExpectQuat(key.inControl, Quat4::Identity()); // never derived for the first key
    even->GetKey(1, &key);
    ExpectQuat(key.inControl, AboutZ(0.2375));
    ExpectQuat(key.outControl, AboutZ(0.3375));
    even->GetKey(2, &key);
    ExpectQuat(key.inControl, AboutZ(0.6));

    // Uneven spacing scales all four components, without renormalising:
    // the incoming control by the next interval's factor.
    const std::unique_ptr<Controller> uneven = TcbRotation({{0, AboutZ(0)}, {10, AboutZ(0.3)}, {30, AboutZ(0.6)}});
    uneven->GetKey(1, &key);
    ExpectQuat(key.inControl, AboutZ(0.2), 4.0f / 3.0f);
    ExpectQuat(key.outControl, AboutZ(0.4), 2.0f / 3.0f);
}

TEST(TcbRotation, OneRotationEverywhereIsWrittenEverywhere)
{
    const Quat4 q = FromAxisAngle(1.2f, {1, 2, 3});
    const std::unique_ptr<Controller> controller = TcbRotation({
        {.time = 0, .value = q, .tension = 0.3f, .easeOut = 0.5f},
        {.time = 7, .value = q, .continuity = -0.4f, .bias = 0.2f},
        {.time = 30, .value = q, .easeIn = 0.5f},
    });
    for (int32_t time : {-5, 0, 1, 3, 7, 12, 29, 30, 40}) {
        SCOPED_TRACE(time);
        Quat4 value{NAN, NAN, NAN, NAN};
        controller->Evaluate(time, &value, sizeof value);
        ExpectQuat(value, q);
    }
}

} // namespace
