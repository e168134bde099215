// Mesh files for the geometry tests, written through the engine's own writer
// into a fresh folder that is the current folder for the test, so the loader
// finds them as loose resources by their plain names.
#pragma once

#include "engine_test_support.h"
#include "kel/geometry/mesh_file.h"
#include "kel/kel_base.h"
#include "kel/materials/material_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// A tetrahedron with every table: 4 vertices, 4 normals, 4 faces with corner
// normal indices, face normals and texture coordinates, material "steel",
// colour (255, 128, 0) and the box of its vertices.
inline MeshFileData Tetrahedron()
{
    MeshFileData d;
    d.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    d.normals = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0.577f, 0.577f, 0.577f}};
    const uint32_t v[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    const uint32_t n[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 12; ++i) {
        d.corners.push_back({v[i], n[i]});
        d.texCoords.push_back({0.25f * static_cast<float>(i), 1.0f - 0.125f * static_cast<float>(i)});
    }
    d.hasCornerNormals = true;
    d.faceNormals = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0.577f, 0.577f, 0.577f}};
    d.hasMaterial = true;
    d.materialName = "steel";
    d.color[0] = 255;
    d.color[1] = 128;
    d.color[2] = 0;
    d.boxMin = {0, 0, 0};
    d.boxMax = {1, 1, 1};
    return d;
}

// Only vertices and faces: no normals, no corner normal indices, no face
// normals, no texture coordinates, no material. The stored box is the
// vertices' box, as kelc writes it.
inline MeshFileData Bare(std::vector<Float3> vertices, std::vector<uint32_t> cornerVertices)
{
    MeshFileData d;
    d.vertices = std::move(vertices);
    for (uint32_t v : cornerVertices) {
        d.corners.push_back({v, 0});
    }
    if (!d.vertices.empty()) {
        d.boxMin = d.boxMax = d.vertices[0];
        for (const Float3& v : d.vertices) {
            d.boxMin = Float3{std::min(d.boxMin.x, v.x), std::min(d.boxMin.y, v.y), std::min(d.boxMin.z, v.z)};
            d.boxMax = Float3{std::max(d.boxMax.x, v.x), std::max(d.boxMax.y, v.y), std::max(d.boxMax.z, v.z)};
        }
    }
    return d;
}

inline std::vector<uint8_t> Encode(const MeshFileData& data)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    EXPECT_TRUE(WriteMeshFile(data, &bytes, &fault)) << fault;
    return bytes;
}

inline void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint32_t FieldU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return ReadMeshU32(bytes.data(), at);
}

class MeshTest : public EngineTest {
protected:
    MeshTest()
        : cwd_(dir_.Root())
    {
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetMeshes();
    }
    void TearDown() override
    {
        ResetMeshes();
        EngineTest::TearDown();
    }

    // Writes `name` and returns the name to load it by.
    const char* Put(const char* name, const std::vector<uint8_t>& bytes)
    {
        dir_.Write(name, bytes);
        return name;
    }
    // A mesh file, and a material file of the material it names unless the
    // folder has one: the loader reads the material from its file.
    const char* Put(const char* name, const MeshFileData& data)
    {
        if (data.hasMaterial && !std::filesystem::exists(dir_.Path(data.materialName))) {
            PutMaterial(data.materialName.c_str(), MaterialFileData{});
        }
        return Put(name, Encode(data));
    }
    void PutMaterial(const char* name, const MaterialFileData& data)
    {
        std::vector<uint8_t> bytes;
        std::string fault;
        ASSERT_TRUE(WriteMaterialFile(data, &bytes, &fault)) << fault;
        dir_.Write(name, bytes);
    }

    // Loads `name` through the table and returns the mesh.
    template <typename T>
    T& Load(const char* name)
    {
        int32_t index = FindOrLoadMesh(name);
        return static_cast<T&>(GetMesh(index));
    }

    TempDir dir_;
    ScopedCwd cwd_;
};
