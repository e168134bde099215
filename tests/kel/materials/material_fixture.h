// Material files for the material tests, written through the engine's own
// writer into a fresh folder that is the current folder for the test, so the
// loader finds them as loose resources by their plain names.
#pragma once

#include "engine_test_support.h"
#include "kel/materials/material_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every field set, each to a value of its own: colours whose channels
// differ, shininess 0.5, opacity 0.75, two-sided, flat, transparent and the
// texture "wood.tex".
inline MaterialFileData Lacquer()
{
    MaterialFileData d;
    d.ambient = {10, 20, 30};
    d.diffuse = {255, 128, 0};
    d.specular = {1, 2, 3};
    d.emission = {40, 0, 255};
    d.shininess = 0.5f;
    d.opacity = 0.75f;
    d.twoSided = 1;
    d.shading = material_file::kShadingFlat;
    d.transparent = 1;
    d.hasTexture = true;
    d.textureName = "wood.tex";
    return d;
}

inline std::vector<uint8_t> EncodeMaterial(const MaterialFileData& data)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    EXPECT_TRUE(WriteMaterialFile(data, &bytes, &fault)) << fault;
    return bytes;
}

class MaterialFileTest : public EngineTest {
protected:
    MaterialFileTest()
        : cwd_(dir_.Root())
    {
    }

    // The textures the fixtures name stand in the table (kind 0, nothing to
    // load), so that materials take them without texture files.
    void SetUp() override
    {
        EngineTest::SetUp();
        // Each held by the test, so that the next one does not take it over.
        for (const char* name : {"wood.tex", "stone.tex"}) {
            AddTextureUser(CreateTexture(name, 0));
        }
    }

    // Writes `name` and returns the name to load it by.
    const char* Put(const char* name, const std::vector<uint8_t>& bytes)
    {
        dir_.Write(name, bytes);
        return name;
    }
    const char* Put(const char* name, const MaterialFileData& data) { return Put(name, EncodeMaterial(data)); }

    TempDir dir_;
    ScopedCwd cwd_;
};
