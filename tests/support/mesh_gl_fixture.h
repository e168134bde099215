// MeshFilesGlTest: a GL context (GlContextTest) whose test runs in a fresh
// folder, with the scene, mesh and material tables emptied before and after
// (lists are deleted while their context still exists), and Put, which
// writes mesh files there for the loader to find as loose resources.
#pragma once

#include "engine_test_support.h"
#include "gl_context.h"
#include "kel/geometry/mesh_file.h"
#include "kel/geometry/mesh_table.h"
#include "kel/materials/material_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class MeshFilesGlTest : public GlContextTest {
protected:
    MeshFilesGlTest()
        : cwd_(dir_.Root())
    {
    }
    void SetUp() override
    {
        GlContextTest::SetUp();
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
    }
    void TearDown() override
    {
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        GlContextTest::TearDown();
    }

    // A mesh file, and a material file of the material it names unless the
    // folder has one: the loader reads the material from its file.
    void Put(const char* name, const MeshFileData& data)
    {
        std::vector<uint8_t> bytes;
        std::string fault;
        if (data.hasMaterial && !std::filesystem::exists(dir_.Path(data.materialName))) {
            ASSERT_TRUE(WriteMaterialFile(MaterialFileData{}, &bytes, &fault)) << fault;
            dir_.Write(data.materialName, bytes);
        }
        ASSERT_TRUE(WriteMeshFile(data, &bytes, &fault)) << fault;
        dir_.Write(name, bytes);
    }

    TempDir dir_;
    ScopedCwd cwd_;
};
