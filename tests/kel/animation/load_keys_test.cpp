// LoadKeys: script key blocks of every record layout, sorting by time,
// replacing earlier keys, and the blocks it refuses because the bytes
// available do not hold them.
#include "kel/animation/animation.h"
#include "kel/animation/step_controllers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A script block being written, little-endian.
struct Block {
    std::vector<uint8_t> bytes;

    // Shifts an unsigned copy and keeps the low eight bits each time, so the least significant
    // byte goes first whatever the host's byte order: Int(0x01020304) appends 04 03 02 01.
    // Returning the block lets a whole record be written as one chain.
    Block& Int(int32_t v)
    {
        const uint32_t bits = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
        return *this;
    }
    // Writes the float's bit pattern, not its converted value: 1.0f becomes 0x3F800000, stored as
    // 00 00 80 3F.
    Block& Float(float v) { return Int(std::bit_cast<int32_t>(v)); }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
};

TEST(LoadKeys, ConsumesTheCountAndNRecordsOfEachLayout)
{
    struct Case {
        int32_t type;
        int32_t recordSize;
    };
    // Sizes are bytes per record in the script, not of the key struct in memory. Type 2, for
    // example, has a time, five floats and a four-part quaternion: 10 fields of 4 bytes make 40.
    const Case cases[] = {
        {0, 28}, {1, 36}, {2, 40}, {3, 8}, {4, 16}, {5, 20}, {6, 8}, {7, 28}, {8, 8}, {9, 8}, {10, 16}, {11, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Three records with times 30, 10, 20 and all other fields 1.0,
        // followed by bytes that belong to whatever comes next in the script.
        Block block;
        block.Int(3);
        for (int32_t time : {30, 10, 20}) {
            block.Int(time);
            // Starts at 1 because the time already fills field 0. An 8-byte record gets one more
            // field, a 40-byte record nine.
            for (int32_t field = 1; field < c.recordSize / 4; ++field) block.Float(1.0f);
        }
        // These eight bytes count as available, so the returned length has to come from the key
        // count. For type 3 that is 4 + 3 * 8 = 28 out of 36 bytes.
        block.Int(-1).Int(-1);
        const std::unique_ptr<Controller> controller = CreateController(c.type);
        EXPECT_EQ(controller->LoadKeys(block.bytes.data(), block.Size()), 4 + 3 * c.recordSize);
        ASSERT_EQ(controller->GetKeyCount(), 3);
        EXPECT_EQ(controller->GetEndTime(), 30);
        // Each record type begins with its time.
        unsigned char key[128];
        int32_t time = 0;
        for (int32_t i = 0; i < 3; ++i) {
            // The record's type differs from case to case, so it is fetched into a raw buffer,
            // which must be large enough for the biggest of them. Copying out the leading four
            // bytes then works for every layout.
            controller->GetKey(i, key);
            std::memcpy(&time, key, sizeof time);
            EXPECT_EQ(time, 10 * (i + 1));
        }
    }
}

TEST(LoadKeys, ScalarFieldsKeepTheirBits)
{
    Block block;
    // An integer and a float go through the same controller type, so a loader that converted the
    // value field instead of carrying its bits would spoil one of them.
    block.Int(2).Int(0).Int(0x01020304).Int(5).Float(-2.5f);
    const std::unique_ptr<Controller> controller = CreateController(8);
    ASSERT_EQ(controller->LoadKeys(block.bytes.data(), block.Size()), 20);
    ScalarKey key;
    controller->GetKey(0, &key);
    EXPECT_EQ(key.value.asInt, 0x01020304);
    controller->GetKey(1, &key);
    EXPECT_EQ(key.value.asFloat, -2.5f);
}

TEST(LoadKeys, TcbRecordsLeaveTangentsZeroAndControlsIdentity)
{
    Block scalar;
    // Every field has a different value, so two swapped fields would show. In the block, easeOut
    // comes before easeIn.
    scalar.Int(1).Int(7).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f).Float(0.5f).Float(9.0f);
    const std::unique_ptr<Controller> floats = CreateController(0);
    ASSERT_EQ(floats->LoadKeys(scalar.bytes.data(), scalar.Size()), 32);
    TcbScalarKey s;
    floats->GetKey(0, &s);
    EXPECT_EQ(s.time, 7);
    EXPECT_EQ(s.tension, 0.1f);
    EXPECT_EQ(s.continuity, 0.2f);
    EXPECT_EQ(s.bias, 0.3f);
    EXPECT_EQ(s.easeOut, 0.4f);
    EXPECT_EQ(s.easeIn, 0.5f);
    EXPECT_EQ(s.value.asFloat, 9.0f);
    // The tangents have no field in the 28-byte record. Comparing them as integers demands all
    // bits zero, which -0.0f would not meet.
    EXPECT_EQ(s.outTangent.asInt, 0);
    EXPECT_EQ(s.inTangent.asInt, 0);

    Block vector;
    vector.Int(1).Int(3).Float(0).Float(0).Float(0).Float(0).Float(0.75f).Float(1).Float(2).Float(3);
    const std::unique_ptr<Controller> vectors = CreateController(1);
    ASSERT_EQ(vectors->LoadKeys(vector.bytes.data(), vector.Size()), 40);
    TcbVectorKey v;
    vectors->GetKey(0, &v);
    EXPECT_EQ(v.easeIn, 0.75f);
    EXPECT_EQ(v.value.x, 1.0f);
    EXPECT_EQ(v.value.y, 2.0f);
    EXPECT_EQ(v.value.z, 3.0f);
    EXPECT_EQ(v.outTangent.x + v.outTangent.y + v.outTangent.z, 0.0f);
    EXPECT_EQ(v.inTangent.x + v.inTangent.y + v.inTangent.z, 0.0f);

    // An unnormalised quaternion is kept as it is.
    Block rotation;
    // The quaternion follows the five zero parameters with w first, so the 2 belongs to w.
    rotation.Int(1).Int(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(2).Float(0).Float(0).Float(0);
    const std::unique_ptr<Controller> rotations = CreateController(2);
    ASSERT_EQ(rotations->LoadKeys(rotation.bytes.data(), rotation.Size()), 44);
    TcbRotationKey r;
    rotations->GetKey(0, &r);
    EXPECT_EQ(r.value.w, 2.0f);
    EXPECT_EQ(r.inControl.w, 1.0f);
    EXPECT_EQ(r.outControl.w, 1.0f);
    EXPECT_EQ(r.inControl.x + r.inControl.y + r.inControl.z, 0.0f);
    EXPECT_EQ(r.outControl.x + r.outControl.y + r.outControl.z, 0.0f);
}

TEST(LoadKeys, VectorAndRotationFieldsInOrder)
{
    Block vector;
    vector.Int(1).Int(4).Float(1).Float(2).Float(3);
    const std::unique_ptr<Controller> vectors = CreateController(10);
    ASSERT_EQ(vectors->LoadKeys(vector.bytes.data(), vector.Size()), 20);
    VectorKey v;
    vectors->GetKey(0, &v);
    EXPECT_EQ(v.time, 4);
    EXPECT_EQ(v.value.x, 1.0f);
    EXPECT_EQ(v.value.y, 2.0f);
    EXPECT_EQ(v.value.z, 3.0f);

    Block rotation;
    rotation.Int(1).Int(4).Float(0.5f).Float(1).Float(2).Float(3);
    const std::unique_ptr<Controller> rotations = CreateController(5);
    ASSERT_EQ(rotations->LoadKeys(rotation.bytes.data(), rotation.Size()), 24);
    RotationKey r;
    rotations->GetKey(0, &r);
    EXPECT_EQ(r.value.w, 0.5f);
    EXPECT_EQ(r.value.x, 1.0f);
    EXPECT_EQ(r.value.y, 2.0f);
    EXPECT_EQ(r.value.z, 3.0f);
}

TEST(LoadKeys, ReplacesEveryEarlierKey)
{
    const std::unique_ptr<Controller> controller = CreateController(3);
    Block first;
    // The first block leaves keys at 0, 10 and 20, so the later evaluation at 20 would give 3 if
    // its last key survived. With only the key at 5 left, the value 9 is held.
    first.Int(3).Int(0).Float(1).Int(10).Float(2).Int(20).Float(3);
    ASSERT_EQ(controller->LoadKeys(first.bytes.data(), first.Size()), 28);
    Block second;
    second.Int(1).Int(5).Float(9);
    ASSERT_EQ(controller->LoadKeys(second.bytes.data(), second.Size()), 12);
    ASSERT_EQ(controller->GetKeyCount(), 1);
    float value = 0.0f;
    controller->Evaluate(20, &value, sizeof value);
    EXPECT_EQ(value, 9.0f);

    // A count of 0 or less is an empty block of 4 bytes: it empties the
    // controller.
    for (int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        // Reloads a key on each pass, so that every count has something to clear.
        ASSERT_EQ(controller->LoadKeys(second.bytes.data(), second.Size()), 12);
        Block empty;
        empty.Int(count);
        // The result 4 tells an accepted empty block from a refused one, which returns 0.
        EXPECT_EQ(controller->LoadKeys(empty.bytes.data(), empty.Size()), 4);
        EXPECT_EQ(controller->GetKeyCount(), 0);
    }
}

TEST(LoadKeys, ReadsABlockAtAnyAlignment)
{
    Block block;
    block.bytes.push_back(0xEE); // the block starts one byte in
    block.Int(2).Int(0).Float(10).Int(100).Float(20);
    const std::unique_ptr<Controller> controller = CreateController(3);
    ASSERT_EQ(controller->LoadKeys(block.bytes.data() + 1, block.Size() - 1), 20);
    float value = 0.0f;
    // A quarter of the way from 10 to 20 is 12.5, so both records were read correctly from the odd
    // offset.
    controller->Evaluate(25, &value, sizeof value);
    EXPECT_FLOAT_EQ(value, 12.5f);
}

TEST(LoadKeys, RefusesBlocksLongerThanTheBytesAvailable)
{
    // The controller holds one key at time 50 before each attempt; a refused
    // block returns 0 and leaves it there.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Kept apart from the vector's size so that a case can offer fewer bytes than really
        // exist.
        uint32_t available;
    };
    Block twoRecords;
    // Takes 4 + 2 * 8 = 20 bytes. The case with 12 covers the count and one complete record, and
    // even that record must not be loaded.
    twoRecords.Int(2).Int(0).Int(1).Int(10).Int(2);
    Block hugeCount;
    // INT32_MAX * 8 does not fit in 32 bits: wrapped to a signed value it is -8, which would seem
    // to fit in the 12 bytes here. The size comparison therefore has to be made without wrapping.
    hugeCount.Int(INT32_MAX).Int(0).Int(1);
    Block countOnly;
    countOnly.Int(1);
    const Case cases[] = {
        {"no bytes", twoRecords.bytes, 0},
        {"less than the count", twoRecords.bytes, 3},
        {"one byte short", twoRecords.bytes, twoRecords.Size() - 1},
        {"half the records", twoRecords.bytes, 12},
        {"a count beyond any block", hugeCount.bytes, hugeCount.Size()},
        {"a count with no records", countOnly.bytes, countOnly.Size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Controller> controller = CreateController(8);
        ScalarKey key;
        key.value.asInt = 77;
        controller->AddKey(50, &key);
        EXPECT_EQ(controller->LoadKeys(c.bytes.data(), c.available), 0);
        ASSERT_EQ(controller->GetKeyCount(), 1);
        controller->GetKey(0, &key);
        EXPECT_EQ(key.time, 50);
        EXPECT_EQ(key.value.asInt, 77);
    }
    const std::unique_ptr<Controller> controller = CreateController(8);
    // A null pointer is refused even with a nonzero size, and the same controller still accepts
    // the valid block that follows.
    EXPECT_EQ(controller->LoadKeys(nullptr, 100), 0);
    // Exactly enough bytes is enough.
    EXPECT_EQ(controller->LoadKeys(twoRecords.bytes.data(), twoRecords.Size()), 20);
    EXPECT_EQ(controller->GetKeyCount(), 2);
}

TEST(LoadKeys, ManyKeysInDescendingOrderGrowTheArray)
{
    Block block;
    block.Int(300);
    // Each record belongs ahead of all those before it, the reverse of plain appending. The value
    // is twice the time, so a record whose fields were separated while sorting would be noticed.
    for (int32_t i = 299; i >= 0; --i) block.Int(i).Int(i * 2);
    StepIntController controller;
    ASSERT_EQ(controller.LoadKeys(block.bytes.data(), block.Size()), 4 + 300 * 8);
    // 300 keys exceed one step of 256, so the capacity is two steps.
    EXPECT_EQ(controller.Keys().Capacity(), 512);
    for (int32_t i = 0; i < 300; ++i) {
        ASSERT_EQ(controller.Keys().At(i).time, i);
        ASSERT_EQ(controller.Keys().At(i).value.asInt, i * 2);
    }
}

} // namespace
