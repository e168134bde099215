// The mesh table: slot choice, the current mesh, the null mesh, the mesh
// parameters and the table's storage.
#include "mesh_fixture.h"

#include <thread>

namespace {

void ExpectFresh(int32_t index, int16_t kind, const char* name)
{
    EXPECT_EQ(currentMesh, index);
    Mesh& mesh = GetMesh(index);
    EXPECT_EQ(mesh.Kind(), kind);
    EXPECT_EQ(mesh.name, name);
    EXPECT_EQ(mesh.userCount, 0);
    EXPECT_EQ(mesh.materialIndex, -1);
}

TEST_F(MeshTest, CreateMeshReusesSlotsByNameThenByNoUsers)
{
    ASSERT_EQ(CreateMesh(1, "a"), 0);
    GetMesh(0).userCount = 1;
    ASSERT_EQ(CreateMesh(1, "b"), 1);
    GetMesh(1).userCount = 1;
    // The same name replaces the mesh even while it is used.
    EXPECT_EQ(CreateMesh(2, "a"), 0);
    ExpectFresh(0, 2, "a");
    EXPECT_EQ(CreateMesh(2, "a"), 0);
    // a has no users now, b has one: a new name takes a's slot.
    EXPECT_EQ(CreateMesh(0, "c"), 0);
    ExpectFresh(0, 0, "c");
    GetMesh(0).userCount = 1;
    // Every slot used: a new one at the end.
    EXPECT_EQ(CreateMesh(7, "d"), 2);
    ExpectFresh(2, 0, "d");
    EXPECT_EQ(MeshCount(), 3);
    // The first slot without users wins over later ones.
    GetMesh(1).userCount = 0;
    EXPECT_EQ(CreateMesh(1, nullptr), 1);
    ExpectFresh(1, 1, "__empty__");
    EXPECT_EQ(FindMesh(nullptr), 1);
}

TEST_F(MeshTest, FindOrLoadMeshLoadsOnceAndOnlyThenChangesTheCurrentMesh)
{
    Put("tetra.mesh", Tetrahedron());
    CreateMesh(0, "other");
    GetMesh(0).userCount = 1;
    EXPECT_EQ(currentMesh, 0);
    int32_t loaded = FindOrLoadMesh("tetra.mesh");
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(currentMesh, 1);
    EXPECT_EQ(GetMesh(1).Kind(), 1);
    currentMesh = 0;
    std::filesystem::remove("tetra.mesh"); // found in the table, not read again
    EXPECT_EQ(FindOrLoadMesh("tetra.mesh"), 1);
    EXPECT_EQ(currentMesh, 0);
    EXPECT_EQ(GetMaterial(GetMesh(1).materialIndex).userCount, 1);
    SelectMesh("tetra.mesh");
    EXPECT_EQ(currentMesh, 1);
    EXPECT_EQ(FindMesh("nothing"), -1);
}

TEST_F(MeshTest, IndicesOutsideTheTableReachTheNullMesh)
{
    CreateMesh(1, "a");
    for (int32_t index : {-1, 1, 1000}) {
        EXPECT_EQ(&GetMesh(index), &nullMesh) << index;
    }
    currentMesh = 5;
    SetMeshValue(kMeshParamColor, 0x80FF0000u);
    SetMeshValue(kMeshParamMaterial, 3);
    SendMeshMessage(kMeshCommandLoad, "nothing.mesh");
    SetMeshData(0, "text");
    EXPECT_EQ(nullMesh.color[0], 1.0f);
    EXPECT_EQ(nullMesh.color[2], 1.0f);
    EXPECT_EQ(nullMesh.materialIndex, -1);
    EXPECT_EQ(nullMesh.Kind(), 0);
    EXPECT_TRUE(nullMesh.name.empty());
}

TEST_F(MeshTest, IntParamsSetTheColourAndMoveTheMaterialUser)
{
    CreateMesh(1, "a");
    SetMeshValue(kMeshParamColor, 0x80FF0000u); // bytes from the lowest: 0, 0, 255, 128
    Mesh& mesh = GetMesh(0);
    EXPECT_FLOAT_EQ(mesh.color[0], 0.0f);
    EXPECT_FLOAT_EQ(mesh.color[1], 0.0f);
    EXPECT_FLOAT_EQ(mesh.color[2], 1.0f);
    EXPECT_FLOAT_EQ(mesh.color[3], 128 / 255.0f);

    int32_t red = CreateMaterial("red");
    GetMaterial(red).userCount = 1; // held by someone else too
    int32_t blue = CreateMaterial("blue");
    ASSERT_NE(red, blue);
    SetMeshValue(kMeshParamMaterial, static_cast<uint32_t>(red));
    EXPECT_EQ(GetMaterial(red).userCount, 2);
    EXPECT_EQ(mesh.GetIntParam(kMeshParamMaterial), red);
    SetMeshValue(kMeshParamMaterial, static_cast<uint32_t>(blue));
    EXPECT_EQ(GetMaterial(red).userCount, 1);
    EXPECT_EQ(GetMaterial(blue).userCount, 1);
    GetMaterial(blue).userCount = 0;
    SetMeshValue(kMeshParamMaterial, static_cast<uint32_t>(-1));
    EXPECT_EQ(GetMaterial(blue).userCount, 0); // never below 0
    EXPECT_EQ(DefaultMaterial().userCount, 0);
    EXPECT_EQ(mesh.GetIntParam(kMeshParamMaterial), -1);
    SetMeshValue(9, 1234);
    EXPECT_EQ(mesh.GetIntParam(9), 0);
    EXPECT_EQ(mesh.GetFloatParam(kMeshParamMaterial), 0.0f);
}

TEST_F(MeshTest, EntriesNeverMoveWhileTheTableGrows)
{
    // A reader on another thread keeps reading published meshes while the
    // table grows past many blocks (a table that moved its storage would be
    // read after free here, which the sanitizer build catches); the first
    // entry stays where it was.
    CreateMesh(1, "first");
    GetMesh(0).userCount = 1;
    Mesh* held = &GetMesh(0);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<int32_t> seen{0};
    std::thread reader([&] {
        started = true;
        while (!done.load()) {
            int32_t count = MeshCount();
            if (&GetMesh(0) == held && GetMesh(count - 1).name.size() > 0) {
                seen = count;
            }
        }
    });
    while (!started.load()) {
        std::this_thread::yield();
    }
    for (int i = 1; i < 5 * MeshTable::kBlockEntries; ++i) {
        int32_t index = CreateMesh(0, ("mesh" + std::to_string(i)).c_str());
        GetMesh(index).userCount = 1;
    }
    done = true;
    reader.join();
    EXPECT_EQ(&GetMesh(0), held);
    EXPECT_EQ(MeshCount(), 5 * MeshTable::kBlockEntries);
    EXPECT_GT(seen.load(), 0);
}

TEST_F(MeshTest, ATakenOverMeshStaysReadableForTheDrawingThread)
{
    // The loading scene draws "a" while a content script creates "a" again
    // and takes over the free slot "b": the drawing thread may hold either
    // old mesh, so neither may be freed under it (the sanitizer build
    // catches a read after free here).
    CreateMesh(1, "a");
    GetMesh(0).userCount = 1;
    CreateMesh(1, "b");
    Mesh* heldA = &GetMesh(0);
    Mesh* heldB = &GetMesh(1);
    EXPECT_EQ(CreateMesh(2, "a"), 0);
    GetMesh(0).userCount = 1;
    EXPECT_EQ(CreateMesh(0, "c"), 1);
    EXPECT_EQ(heldA->name, "a");
    EXPECT_EQ(heldA->Kind(), 1);
    EXPECT_EQ(heldB->name, "b");
    EXPECT_NE(&GetMesh(0), heldA);
    EXPECT_EQ(GetMesh(0).Kind(), 2);
    EXPECT_EQ(GetMesh(1).name, "c");
    EXPECT_EQ(GetMeshTable().RetiredCount(), 2);

    // The same while another thread keeps drawing from the slot.
    std::atomic<bool> done{false};
    std::atomic<int32_t> reads{0};
    std::thread drawer([&] {
        while (!done.load()) {
            Mesh& mesh = GetMesh(0);
            if (mesh.name == "a" && mesh.bounds.radius == 0.0f) {
                reads.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < 2000 || reads.load() == 0; ++i) {
        CreateMesh(1 + i % 2, "a");
    }
    done = true;
    drawer.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(MeshCount(), 2);
    ResetMeshes();
    EXPECT_EQ(GetMeshTable().RetiredCount(), 0);
    EXPECT_EQ(MeshCount(), 0);
}

TEST(GrowArray, GrowsByIndexInSteps)
{
    GrowArray<int, 512> array;
    EXPECT_EQ(array.Capacity(), 0u);
    array.At(0) = 5;
    EXPECT_EQ(array.Capacity(), 512u);
    EXPECT_EQ(array.Count(), 1u);
    array.At(1500) = 7; // reading or writing an index past the end grows
    EXPECT_EQ(array.Capacity(), 1536u);
    EXPECT_EQ(array.Count(), 1501u);
    EXPECT_EQ(array[0], 5);
    EXPECT_EQ(array[1499], 0);
    array.SetCount(2);
    EXPECT_EQ(array.Count(), 2u);
    EXPECT_EQ(array.Capacity(), 1536u);
}

TEST(MeshGeometry, EditAccessOpensOnce)
{
    MeshGeometry g;
    EXPECT_EQ(g.Vertices(), nullptr);
    EXPECT_EQ(g.Faces(), nullptr);
    EXPECT_EQ(g.FaceNormals(), nullptr);
    EXPECT_TRUE(g.BeginEdit());
    EXPECT_FALSE(g.BeginEdit());
    EXPECT_EQ(g.Vertices(), &g.vertices);
    EXPECT_EQ(g.Faces(), &g.faces);
    EXPECT_EQ(g.FaceNormals(), &g.faceNormals);
}

} // namespace
