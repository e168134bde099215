// The sizes the vocabulary tells the tools against what the engine's classes
// really do: the field behind every controller slot, and the key record
// every controller type loads. The codes themselves have one definition, so
// only these derived numbers can drift from the classes.
#include "kel/kel_vocabulary.h"

#include "kel/animation/controller_factory.h"
#include "kel/objects/particle_emitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

TEST(KelVocabulary, SlotSizesAreThoseOfTheFieldsTheObjectsAnimate)
{
    // An emitter has the base object's slots and its own; every code around
    // and between them, and far outside, is looked up on a real one.
    ParticleEmitter emitter;
    std::vector<uint32_t> codes = {998, 999, 1014, 1015, 2000, 4000, std::numeric_limits<uint32_t>::max()};
    for (uint32_t code = 0; code <= 8; ++code) codes.push_back(code);
    for (uint32_t code = kSlotEmitting; code <= kSlotSpare1013; ++code) codes.push_back(code);
    int slots = 0;
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        const ControllerSlot slot = emitter.GetControllerSlot(code);
        EXPECT_EQ(ControllerSlotSize(code), slot.Exists() ? slot.valueSize : 0u);
        if (slot.Exists()) ++slots;
    }
    EXPECT_EQ(slots, 4 + 14);

    SceneObject group;
    for (uint32_t code : {kSlotPosition, kSlotRotation, kSlotScale, kSlotOpacity}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(group.GetControllerSlot(code).Exists());
        EXPECT_EQ(ControllerSlotSize(code), group.GetControllerSlot(code).valueSize);
    }
}

TEST(KelVocabulary, KeyRecordSizesAreThoseTheControllersLoad)
{
    for (int32_t type = -1; type <= 12; ++type) {
        SCOPED_TRACE(type);
        const std::unique_ptr<Controller> controller = CreateController(type);
        const uint32_t record = ScriptKeyRecordSize(type);
        if (controller == nullptr) {
            EXPECT_EQ(record, 0u);
            EXPECT_EQ(ControllerValueSize(type), 0u);
            continue;
        }
        ASSERT_GT(record, 4u);
        // One record of zeros after the count: taken whole when all its bytes
        // are there, refused when one is missing.
        std::vector<uint8_t> block(4 + record, 0);
        block[0] = 1;
        EXPECT_EQ(controller->LoadKeys(block.data(), 4 + record), static_cast<int32_t>(4 + record));
        EXPECT_EQ(controller->LoadKeys(block.data(), 4 + record - 1), 0);
        // Two records where the size says there are.
        block.resize(4 + 2 * record, 0);
        block[0] = 2;
        EXPECT_EQ(controller->LoadKeys(block.data(), 4 + 2 * record), static_cast<int32_t>(4 + 2 * record));
    }
}

} // namespace
