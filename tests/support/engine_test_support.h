// Helpers for the engine's object and scene tests: message argument words,
// placing an object without a tree update, and a fixture that leaves the
// global scene lists and the material table empty around each test.
#pragma once

#include "kel/kel_base.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Little-endian argument words of an object message.
class Words {
public:
    Words& Int(int32_t v)
    {
        const auto bits = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<uint8_t>(bits >> shift));
        }
        return *this;
    }
    Words& Float(float v) { return Int(std::bit_cast<int32_t>(v)); }
    Words& Append(const Words& more)
    {
        bytes_.insert(bytes_.end(), more.bytes_.begin(), more.bytes_.end());
        return *this;
    }
    MessageArgs Args() const { return {bytes_.data(), static_cast<uint32_t>(bytes_.size())}; }

private:
    std::vector<uint8_t> bytes_;
};

// Sets the world matrix and world centre as the tree update would for an
// object at `at` with no rotation, and the bounding radius.
inline void Place(SceneObject& object, Float3 at, float radius = 0)
{
    object.position = at;
    object.world = FromTranslation(at);
    object.bounds.radius = radius;
    object.bounds.radiusSquared = radius * radius;
    object.bounds.worldCenter = at;
    object.bounds.worldCenterSquared = Float3{at.x * at.x, at.y * at.y, at.z * at.z};
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScenes();
        ResetMaterials();
        ResetTextures();
    }
    void TearDown() override
    {
        ResetScenes();
        ResetMaterials();
        ResetTextures();
    }
};
