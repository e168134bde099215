// The controller interface: the factory's type codes, the key operations
// that every controller shares, and what a controller without keys does.
#include "kel/animation/animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CreateController, MakesTheClassOfEachCodeEmpty)
{
    for (int32_t type = 0; type <= 11; ++type) {
        SCOPED_TRACE(type);
        const std::unique_ptr<Controller> controller = CreateController(type);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetControllerType(), type);
        EXPECT_EQ(controller->GetKeyCount(), 0);
        EXPECT_EQ(controller->GetEndTime(), 0);
    }
}

TEST(CreateController, RefusesUnknownCodes)
{
    for (int32_t type : {-1, 12, 13, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(CreateController(type), nullptr);
    }
    EXPECT_STREQ(kWrongControllerType, "Wrong controller type");
}

TEST(Controller, WithoutKeysEvaluateWritesNothing)
{
    // Value buffers pre-filled with a marker large enough for any kind.
    for (int32_t type = 0; type <= 11; ++type) {
        SCOPED_TRACE(type);
        const std::unique_ptr<Controller> controller = CreateController(type);
        controller->Prepare(); // nothing to prepare either
        unsigned char value[16];
        std::memset(value, 0xAB, sizeof value);
        controller->Evaluate(0, value, sizeof value);
        controller->Evaluate(-100, value, sizeof value);
        for (unsigned char byte : value) ASSERT_EQ(byte, 0xAB);
        controller->RemoveKey(0);
        EXPECT_EQ(controller->GetKeyCount(), 0);
    }
}

TEST(Controller, ASingleKeyHoldsItsValueAtEveryTime)
{
    struct Case {
        int32_t type;
        int32_t recordFields; // after the time
        int32_t valueBytes;
    };
    const Case cases[] = {
        {0, 6, 4}, {1, 8, 12}, {2, 9, 16}, {3, 1, 4}, {4, 3, 12},  {5, 4, 16},
        {6, 1, 4}, {7, 6, 4},  {8, 1, 4},  {9, 1, 4}, {10, 3, 12}, {11, 4, 16},
    };
    // One key at time 10 whose every field holds the bits of 3.0f: the
    // value (an int32, a float, or an unnormalised vector or quaternion) is
    // written back unchanged. The block is built from host words, which
    // are little-endian on every target the engine builds for.
    const uint32_t bits = 0x40400000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<uint32_t> block = {1, 10};
        block.insert(block.end(), static_cast<size_t>(c.recordFields), bits);
        const std::unique_ptr<Controller> controller = CreateController(c.type);
        const auto size = static_cast<uint32_t>(block.size() * 4);
        ASSERT_EQ(controller->LoadKeys(reinterpret_cast<const uint8_t*>(block.data()), size),
                  static_cast<int32_t>(size));
        controller->Prepare();
        for (int32_t time : {-100, 9, 10, 11, 100000}) {
            SCOPED_TRACE(time);
            uint32_t value[4] = {0, 0, 0, 0};
            controller->Evaluate(time, value, sizeof value);
            for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(value[i], i < c.valueBytes / 4 ? bits : 0u) << "word " << i;
        }
    }
}

// Evaluate writes at most the room it is given: the leading bytes of the
// value when the value is larger (a rotation on a float), the whole value and
// nothing after it when it is smaller. Checked for every type and room, at a
// key, between keys and after the last key, against the value written into
// room enough for any kind.
TEST(Controller, EvaluateWritesNoMoreThanItsRoom)
{
    // The 32-bit fields after the time in each type's script key record.
    const uint32_t recordFields[12] = {6, 8, 9, 1, 3, 4, 1, 6, 1, 1, 3, 4};
    for (int32_t type = 0; type <= 11; ++type) {
        const uint32_t kind = ControllerValueSize(type);
        ASSERT_NE(kind, 0u) << type;
        // Three keys whose every field after the time holds 1, 2 and 4 (as
        // floats, or as integers for the integer types).
        const uint32_t fields = recordFields[type];
        std::vector<uint32_t> block = {3};
        for (int32_t k = 0; k < 3; ++k) {
            block.push_back(static_cast<uint32_t>(10 * k));
            float v = static_cast<float>(1 << k);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            block.insert(block.end(), fields, type == 6 || type == 7 || type == 8 ? uint32_t(1 << k) : bits);
        }
        const std::unique_ptr<Controller> controller = CreateController(type);
        const auto size = static_cast<uint32_t>(block.size() * 4);
        ASSERT_EQ(controller->LoadKeys(reinterpret_cast<const uint8_t*>(block.data()), size), int32_t(size));
        controller->Prepare();
        for (uint32_t room : {4u, 12u, 16u}) {
            for (int32_t time : {10, 15, 99}) {
                SCOPED_TRACE(::testing::Message() << "type " << type << " room " << room << " time " << time);
                unsigned char full[16] = {};
                controller->Evaluate(time, full, sizeof full);
                unsigned char value[20];
                std::memset(value, 0xAB, sizeof value);
                controller->Evaluate(time, value, room);
                const uint32_t written = room < kind ? room : kind;
                EXPECT_EQ(std::memcmp(value, full, written), 0);
                for (uint32_t b = written; b < sizeof value; ++b) ASSERT_EQ(value[b], 0xAB) << "byte " << b;
            }
        }
    }
}

TEST(Controller, KeyOperations)
{
    const std::unique_ptr<Controller> controller = CreateController(3);
    ScalarKey key;
    for (int32_t time : {30, 10, 20}) {
        key.value.asFloat = static_cast<float>(time) / 10.0f;
        controller->AddKey(time, &key);
    }
    EXPECT_EQ(controller->GetKeyCount(), 3);
    EXPECT_EQ(controller->GetEndTime(), 30);

    ScalarKey out;
    controller->GetKey(0, &out);
    EXPECT_EQ(out.time, 10);
    EXPECT_EQ(out.value.asFloat, 1.0f);

    // SetKey changes everything but the time, and the key keeps its place.
    ScalarKey replacement;
    replacement.time = 99;
    replacement.value.asFloat = 7.0f;
    controller->SetKey(0, &replacement);
    controller->GetKey(0, &out);
    EXPECT_EQ(out.time, 10);
    EXPECT_EQ(out.value.asFloat, 7.0f);
    float value = 0.0f;
    controller->Evaluate(10, &value, sizeof value);
    EXPECT_EQ(value, 7.0f);

    controller->RemoveKey(2);
    EXPECT_EQ(controller->GetKeyCount(), 2);
    EXPECT_EQ(controller->GetEndTime(), 20);
    controller->RemoveKey(0);
    controller->GetKey(0, &out);
    EXPECT_EQ(out.time, 20);
    EXPECT_EQ(controller->AddKey(5, &key), 2);
}

TEST(Controller, IndicesOutsideTheKeysAreIgnored)
{
    const std::unique_ptr<Controller> controller = CreateController(9);
    ScalarKey key;
    key.value.asFloat = 1.0f;
    controller->AddKey(0, &key);
    controller->AddKey(10, &key);

    ScalarKey out;
    out.time = -7;
    out.value.asFloat = -7.0f;
    ScalarKey replacement;
    replacement.value.asFloat = 5.0f;
    for (int32_t index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        controller->GetKey(index, &out);
        EXPECT_EQ(out.time, -7);
        controller->SetKey(index, &replacement);
        controller->RemoveKey(index);
        EXPECT_EQ(controller->GetKeyCount(), 2);
    }
    for (int32_t i = 0; i < 2; ++i) {
        controller->GetKey(i, &out);
        EXPECT_EQ(out.value.asFloat, 1.0f);
    }
}

TEST(Controller, GetKeyCopiesTcbFieldsIncludingTangents)
{
    const std::unique_ptr<Controller> controller = CreateController(1);
    TcbVectorKey key;
    key.tension = 0.25f;
    key.easeIn = 0.5f;
    key.value = {1, 2, 3};
    controller->AddKey(0, &key);
    key.value = {4, 6, 8};
    controller->AddKey(10, &key);
    controller->Prepare();
    TcbVectorKey out;
    controller->GetKey(0, &out);
    EXPECT_EQ(out.tension, 0.25f);
    EXPECT_EQ(out.easeIn, 0.5f);
    EXPECT_EQ(out.outTangent.x, 3.0f);
    EXPECT_EQ(out.outTangent.y, 4.0f);
    EXPECT_EQ(out.outTangent.z, 5.0f);
}

} // namespace
