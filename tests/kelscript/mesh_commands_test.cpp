// The mesh opcodes, driven through compiled scripts: CreateMesh (30),
// SelectMesh (31), SetMeshData (32), SetMeshValue (34) and SendMeshMessage
// (35) on the mesh table's current mesh, and a mesh object taking a mesh.
#include "script_fixture.h"

#include "kel/geometry/indexed_mesh.h"
#include "kel/geometry/mesh_file.h"
#include "kel/geometry/mesh_table.h"
#include "kel/objects/mesh_object.h"

#include <string>
#include <vector>

namespace {

// Runs mesh opcodes from compiled scripts and checks the mesh table, the current mesh and a mesh
// object's copy of mesh data. These live outside the fixture and carry over from one script to the
// next within a test, so the fixture resets them around each test. PutMesh supplies the file that
// the select, load and mesh object tests name.
class MeshScriptTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ResetMeshes();
        ResetMaterials();
    }
    void TearDown() override
    {
        // Scenes go before meshes, because a mesh object in a scene holds a mesh table index and
        // counts as a user of that mesh.
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        ScriptTest::TearDown();
    }
    // A one-triangle mesh file named `name` in the test's folder.
    void PutMesh(const std::string& name, uint8_t type = mesh_file::kTypeIndexed)
    {
        MeshFileData d;
        d.type = type;
        // The colour and box below are chosen to be recognised later: a mesh object that takes
        // this mesh shows red 10/255 and a box reaching x = 1.
        d.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        d.corners = {{0, 0}, {1, 0}, {2, 0}};
        d.color[0] = 10;
        d.color[1] = 20;
        d.color[2] = 30;
        d.boxMax = {1, 1, 0};
        std::vector<uint8_t> bytes;
        std::string fault;
        ASSERT_TRUE(WriteMeshFile(d, &bytes, &fault)) << fault;
        PutFile(dir.Path(name), bytes);
    }
};

TEST_F(MeshScriptTest, CreateSelectAndSetTheCurrentMesh)
{
    PutMesh("tri.mesh");
    ScriptBuilder create;
    create.Op(30, {1, create.String("made")})
        .Op(34, {0, 0x80FF0000u}) // colour bytes 0, 0, 255, 128 from the lowest
        .Op(32, {7, create.String("ignored")})
        .End();
    ASSERT_EQ(0, Run(create, "create.TSB"));
    const int32_t made = FindMesh("made");
    ASSERT_GE(made, 0);
    EXPECT_EQ(currentMesh, made);
    Mesh& m = GetMesh(made);
    EXPECT_EQ(m.Kind(), 1);
    EXPECT_FLOAT_EQ(m.color[2], 1.0f);
    EXPECT_FLOAT_EQ(m.color[3], 128.0f / 255.0f);

    m.userCount = 1; // kept, so the loaded mesh gets a slot of its own
    ScriptBuilder select;
    // The colour bytes are 0, 255, 0, 255 from the lowest, so only green tells this write from the
    // first, which left green at 0.
    select.Op(31, {select.String("tri.mesh")}).Op(34, {0, 0xFF00FF00u}).End();
    ASSERT_EQ(0, Run(select, "select.TSB"));
    const int32_t tri = FindMesh("tri.mesh");
    ASSERT_GE(tri, 0);
    EXPECT_NE(tri, made);
    EXPECT_EQ(currentMesh, tri);
    EXPECT_FLOAT_EQ(GetMesh(tri).color[1], 1.0f) << "the selected mesh took the second colour";
    EXPECT_FLOAT_EQ(GetMesh(made).color[1], 0.0f);
    // Three corners in the file make one face.
    EXPECT_EQ(static_cast<const IndexedMesh&>(GetMesh(tri)).geometry.faces.Count(), 1u);
}

TEST_F(MeshScriptTest, SendMeshMessageLoadsCompilesAndRefusesWhatItCannotTake)
{
    PutMesh("tri.mesh");
    ScriptBuilder script;
    script.Op(30, {1, script.String("target")})
        .Op(35, {0, script.String("tri.mesh")})                // load into the current mesh
        .Op(35, {3, script.Words({0x11111111u, 0x22222222u})}) // not an object: ignored
        .End();
    ASSERT_EQ(0, Run(script));
    // The mesh is looked up by its file name, because the load has replaced the name "target".
    const auto& target = static_cast<const IndexedMesh&>(GetMesh(FindMesh("tri.mesh")));
    EXPECT_EQ(target.geometry.vertices.Count(), 3u);
    EXPECT_EQ(FindMesh("target"), -1) << "loading renames the mesh after its file";

    // A load whose data holds no NUL-terminated name is refused.
    ScriptBuilder unterminated;
    unterminated.Op(30, {1, unterminated.String("m")});
    // The name must be the last thing put in the data block. It starts at offset 2, after "m" and
    // its NUL, and the block ends at 5; a string added later would supply a NUL and end the name.
    const uint32_t name = unterminated.Raw({'t', 'r', 'i'});
    unterminated.Op(35, {0, name}).End();
    EXPECT_EXIT(Run(unterminated, "bad.TSB"), ::testing::ExitedWithCode(1), "refuses");
}

TEST_F(MeshScriptTest, MeshCommandsWithoutCurrentMeshDoNothing)
{
    ScriptBuilder script;
    // No mesh was created or selected, so there is no current one. The commands must neither end
    // the program nor add a mesh to the table.
    script.Op(34, {0, 0xFFFFFFFFu}).Op(35, {1, script.Words({0})}).Op(35, {2, script.Words({0})}).End();
    ASSERT_EQ(0, Run(script));
    EXPECT_EQ(MeshCount(), 0);
    EXPECT_FLOAT_EQ(nullMesh.color[0], 1.0f);
}

TEST_F(MeshScriptTest, MeshObjectTakesItsMeshFromTheScript)
{
    PutMesh("tri.mesh");
    ScriptBuilder script;
    script.CreateScene("s").AddObject(3, "ball").Op(17, {4000, script.String("tri.mesh")}).End();
    ASSERT_EQ(0, Run(script));
    // The cast is unchecked; the type is asserted next, before a field of MeshObject is read.
    auto* ball = static_cast<MeshObject*>(targetScene->FindObject("ball"));
    ASSERT_EQ(ball->GetType(), kObjectTypeMesh);
    EXPECT_EQ(ball->mesh, FindMesh("tri.mesh"));
    // Taking the mesh counts the object as its one user.
    EXPECT_EQ(GetMesh(ball->mesh).userCount, 1);
    EXPECT_FLOAT_EQ(ball->color.r, 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(ball->bounds.boxMax.x, 1.0f);
    EXPECT_EQ(currentMesh, ball->mesh) << "a newly loaded mesh becomes current";
}

} // namespace
