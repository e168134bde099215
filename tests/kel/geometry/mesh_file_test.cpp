// The mesh file writer and reader on their own: what one writes the other
// reads back, and the writer refuses tables that do not fit the format.
#include "hex_bytes.h"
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

namespace {

// One triangle with every table, written out byte by byte so that the
// layout is fixed here and not by the writer's own constants. Every table
// holds values no other table holds; the two index tables are different
// permutations, and the stored box is the box of the vertices.
const std::vector<uint8_t> kTriangleFile = HexBytes(
    // 0: eight bytes nobody reads, 8: type 1 (indexed)
    "0000000000000000 01"
    // 9: 3 vertices at 84, 17: 3 normals at 120
    "03000000 54000000 03000000 78000000"
    // 25: 1 face; its corner vertex indices at 156, corner normal indices
    // at 168, face normals at 180, texture coordinates at 192
    "01000000 9C000000 A8000000 B4000000 C0000000"
    // 45: the material name at 216; 49: weld, tolerance 0.25;
    // 54: compute face normals no, 55: compute vertex normals no
    "D8000000 01 0000803E 00 00"
    // 56: colour 11 22 33, byte 59 unused
    "11223300"
    // 60: box minimum (1, 2, 3), 72: box maximum (9, 7, 8)
    "0000803F 00000040 00004040  00001041 0000E040 00000041"
    // 84: vertices (1, 2, 3), (4, 6, 5), (9, 7, 8)
    "0000803F 00000040 00004040  00008040 0000C040 0000A040  00001041 0000E040 00000041"
    // 120: normals (1, 0, 0), (0, 1, 0), (0, 0, 1)
    "0000803F 00000000 00000000  00000000 0000803F 00000000  00000000 00000000 0000803F"
    // 156: corner vertex indices 2, 0, 1; 168: corner normal indices 1, 2, 0
    "02000000 00000000 01000000  01000000 02000000 00000000"
    // 180: face normal (0, 0, -1)
    "00000000 00000000 000080BF"
    // 192: texture coordinates (0.5, 0.25), (0.75, 0.125), (0.375, 0.625)
    "0000003F 0000803E  0000403F 0000003E  0000C03E 0000203F"
    // 216: "brass"
    "627261737300");

// What kTriangleFile holds, as the writer takes it.
MeshFileData TriangleData()
{
    MeshFileData d;
    d.vertices = {{1, 2, 3}, {4, 6, 5}, {9, 7, 8}};
    d.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    d.corners = {{2, 1}, {0, 2}, {1, 0}};
    d.hasCornerNormals = true;
    d.faceNormals = {{0, 0, -1}};
    d.texCoords = {{0.5f, 0.25f}, {0.75f, 0.125f}, {0.375f, 0.625f}};
    d.hasMaterial = true;
    d.materialName = "brass";
    d.weld = true;
    d.weldTolerance = 0.25f;
    d.color[0] = 0x11;
    d.color[1] = 0x22;
    d.color[2] = 0x33;
    d.boxMin = {1, 2, 3};
    d.boxMax = {9, 7, 8};
    return d;
}

void ExpectSame(Float3 got, Float3 want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

TEST(MeshFile, TheWriterLaysOutTheHandWrittenFile)
{
    ASSERT_EQ(kTriangleFile.size(), 222u);
    EXPECT_EQ(Encode(TriangleData()), kTriangleFile);
}

TEST(MeshFile, TheReaderTakesEachFieldFromItsPlace)
{
    MeshFileData back;
    char fault[mesh_file::kFaultSize] = "";
    ASSERT_TRUE(ReadMeshFile(kTriangleFile.data(), kTriangleFile.size(), &back, fault, sizeof fault)) << fault;
    const MeshFileData want = TriangleData();
    EXPECT_EQ(back.type, 1);
    for (size_t k = 0; k < 3; ++k) {
        ExpectSame(back.vertices.at(k), want.vertices[k], "vertex");
        ExpectSame(back.normals.at(k), want.normals[k], "normal");
        EXPECT_EQ(back.corners.at(k).vertex, want.corners[k].vertex) << k;
        EXPECT_EQ(back.corners.at(k).normal, want.corners[k].normal) << k;
        EXPECT_EQ(back.texCoords.at(k).u, want.texCoords[k].u) << k;
        EXPECT_EQ(back.texCoords.at(k).v, want.texCoords[k].v) << k;
    }
    ASSERT_EQ(back.faceNormals.size(), 1u);
    ExpectSame(back.faceNormals[0], want.faceNormals[0], "face normal");
    EXPECT_EQ(back.materialName, "brass");
    EXPECT_TRUE(back.weld);
    EXPECT_EQ(back.weldTolerance, 0.25f);
    EXPECT_EQ(back.color[0], 0x11);
    EXPECT_EQ(back.color[1], 0x22);
    EXPECT_EQ(back.color[2], 0x33);

    // Each flag byte sets its own flag and no other.
    struct Flag {
        size_t at;
        bool MeshFileData::*flag;
    };
    const Flag flags[] = {{49, &MeshFileData::weld},
                          {54, &MeshFileData::computeFaceNormals},
                          {55, &MeshFileData::computeVertexNormals}};
    for (const Flag& on : flags) {
        std::vector<uint8_t> bytes = kTriangleFile;
        for (const Flag& f : flags) bytes[f.at] = f.at == on.at ? 1 : 0;
        ASSERT_TRUE(ReadMeshFile(bytes.data(), bytes.size(), &back, fault, sizeof fault)) << fault;
        for (const Flag& f : flags) EXPECT_EQ(back.*f.flag, f.at == on.at) << "byte " << on.at << " set";
    }
}

TEST_F(MeshTest, TheLoaderTakesEachTableFromItsPlace)
{
    PutMaterial("brass", MaterialFileData{});
    auto& mesh = Load<IndexedMesh>(Put("triangle.mesh", kTriangleFile));
    const MeshGeometry& g = mesh.geometry;
    const MeshFileData want = TriangleData();
    ASSERT_EQ(g.vertices.Count(), 3u);
    ASSERT_EQ(g.normals.Count(), 3u);
    ASSERT_EQ(g.faces.Count(), 1u);
    ASSERT_EQ(g.faceNormals.Count(), 1u);
    ASSERT_EQ(g.channels[0].dimension, 2);
    for (uint32_t k = 0; k < 3; ++k) {
        ExpectSame(g.vertices[k], want.vertices[k], "vertex");
        ExpectSame(g.normals[k], want.normals[k], "normal");
        EXPECT_EQ(g.faces[0].corners[k].vertex, static_cast<int32_t>(want.corners[k].vertex)) << k;
        EXPECT_EQ(g.faces[0].corners[k].normal, static_cast<int32_t>(want.corners[k].normal)) << k;
        EXPECT_EQ(g.channels[0].coords2[k][0], want.texCoords[k].u) << k;
        EXPECT_EQ(g.channels[0].coords2[k][1], want.texCoords[k].v) << k;
    }
    ExpectSame(g.faceNormals[0], want.faceNormals[0], "face normal");
    EXPECT_FLOAT_EQ(mesh.color[0], 0x11 / 255.0f);
    EXPECT_FLOAT_EQ(mesh.color[1], 0x22 / 255.0f);
    EXPECT_FLOAT_EQ(mesh.color[2], 0x33 / 255.0f);
    ASSERT_GE(mesh.materialIndex, 0);
    EXPECT_EQ(GetMaterial(mesh.materialIndex).name, "brass");
    // The stored box is the vertices' box, so it holds whichever the loader
    // takes its bounds from.
    ExpectSame(mesh.bounds.boxMin, {1, 2, 3}, "box minimum");
    ExpectSame(mesh.bounds.boxMax, {9, 7, 8}, "box maximum");
}

} // namespace
