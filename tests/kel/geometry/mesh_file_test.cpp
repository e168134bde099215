// The mesh file writer and reader on their own: what one writes the other
// reads back, and the writer refuses tables that do not fit the format.
#include "mesh_fixture.h"

namespace {

TEST(MeshFile, WhatIsWrittenReadsBack)
{
    MeshFileData d = Tetrahedron();
    d.weld = true;
    d.weldTolerance = 0.125f;
    d.computeVertexNormals = true;
    d.boxMin = {-1, -2, -3};
    d.boxMax = {4, 100, 6};
    std::vector<uint8_t> bytes = Encode(d);
    EXPECT_EQ(bytes[mesh_file::kTypeOffset], 1);
    EXPECT_EQ(FieldU32(bytes, mesh_file::kVertexOffsetOffset), mesh_file::kHeaderSize);
    MeshFileData back;
    char fault[mesh_file::kFaultSize] = "";
    ASSERT_TRUE(ReadMeshFile(bytes.data(), bytes.size(), &back, fault, sizeof fault)) << fault;
    EXPECT_EQ(back.vertices.size(), 4u);
    EXPECT_EQ(back.normals.size(), 4u);
    ASSERT_EQ(back.corners.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(back.corners[i].vertex, d.corners[i].vertex);
        EXPECT_EQ(back.corners[i].normal, d.corners[i].normal);
        EXPECT_EQ(back.texCoords[i].u, d.texCoords[i].u);
    }
    EXPECT_TRUE(back.hasCornerNormals);
    EXPECT_EQ(back.faceNormals.size(), 4u);
    EXPECT_EQ(back.materialName, "steel");
    EXPECT_TRUE(back.weld);
    EXPECT_EQ(back.weldTolerance, 0.125f);
    EXPECT_FALSE(back.computeFaceNormals);
    EXPECT_TRUE(back.computeVertexNormals);
    EXPECT_EQ(back.color[1], 128);
    EXPECT_EQ(back.boxMin.z, -3.0f);
    EXPECT_EQ(back.boxMax.y, 100.0f);
    std::vector<uint8_t> again = Encode(back);
    EXPECT_EQ(again, bytes);
}

TEST(MeshFile, WriterRefusesTablesThatDoNotFit)
{
    struct Case {
        const char* what;
        void (*change)(MeshFileData& d);
        const char* fault;
    };
    const Case cases[] = {
        {"corners", [](MeshFileData& d) { d.corners.pop_back(); }, "corner count 11 is not a multiple of 3"},
        {"face normals", [](MeshFileData& d) { d.faceNormals.pop_back(); }, "3 face normals for 4 faces"},
        {"texcoords", [](MeshFileData& d) { d.texCoords.pop_back(); }, "11 texture coordinates for 12 corners"},
        {"vertex", [](MeshFileData& d) { d.corners[4].vertex = 4; }, "face 1 names vertex 4 of 4"},
        {"normal", [](MeshFileData& d) { d.corners[7].normal = 9; }, "face 2 names normal 9 of 4"},
        {"material", [](MeshFileData& d) { d.materialName.push_back('\0'); }, "material name holds a NUL byte"},
    };
    for (const Case& c : cases) {
        MeshFileData d = Tetrahedron();
        c.change(d);
        std::vector<uint8_t> bytes;
        std::string fault;
        EXPECT_FALSE(WriteMeshFile(d, &bytes, &fault)) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
    }
}

} // namespace
