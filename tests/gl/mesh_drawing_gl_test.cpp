// Meshes and mesh objects on a real Mesa context: display-list states, the
// normals and texture coordinates of the immediate pass, render passes with
// mesh objects, far-to-near order, the material colour and mesh use counts.
#include "app/render_window.h"
#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/geometry/indexed_mesh.h"
#include "kel/objects/mesh_object.h"
#include "mesh_gl_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// One triangle that covers the whole viewport under identity matrices, with
// per-corner normals, a face normal and texture coordinates that differ, so
// the current normal and coordinate tell which was sent last.
MeshFileData CoveringTriangle(uint8_t type = mesh_file::kTypeIndexed)
{
    MeshFileData d;
    d.type = type;
    d.vertices = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
    d.normals = {{1, 0, 0}, {0, 1, 0}, {0.25f, 0.5f, 0.75f}};
    d.corners = {{0, 0}, {1, 1}, {2, 2}};
    d.hasCornerNormals = true;
    d.faceNormals = {{0, 0, 1}};
    d.texCoords = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    d.boxMin = {-1, -1, 0};
    d.boxMax = {3, 3, 0};
    return d;
}

class MeshGlTest : public MeshFilesGlTest {
protected:
    IndexedMesh& Load(const char* name, const MeshFileData& data)
    {
        Put(name, data);
        return static_cast<IndexedMesh&>(GetMesh(FindOrLoadMesh(name)));
    }

    // Identity matrices, no lighting or culling, a black frame; the mesh is
    // drawn red.
    static void PlainState()
    {
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
    }
    static std::array<uint8_t, 4> Centre()
    {
        std::array<uint8_t, 4> p{};
        glReadBuffer(GL_BACK);
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // Draws and tells whether the triangle reached the centre pixel.
    static bool DrawnRed(Mesh& mesh)
    {
        PlainState();
        mesh.Draw();
        return Centre()[0] == 255;
    }
    // Collapses the triangle in the mesh's own arrays: only a pass that sends
    // the arrays again draws nothing.
    static void Collapse(IndexedMesh& mesh)
    {
        for (uint32_t i = 0; i < mesh.geometry.vertices.Count(); ++i) mesh.geometry.vertices[i] = Float3{-1, -1, 0};
    }
    static std::array<GLfloat, 4> Four(GLenum which)
    {
        std::array<GLfloat, 4> v{};
        glGetFloatv(which, v.data());
        return v;
    }
};

TEST_F(MeshGlTest, FirstDrawCompilesAndExecutesThenReplays)
{
    IndexedMesh& mesh = Load("tri.mesh", CoveringTriangle());
    EXPECT_FALSE(mesh.geometry.hasList);
    EXPECT_TRUE(DrawnRed(mesh)) << "the compiling draw also executes";
    ASSERT_TRUE(mesh.geometry.hasList);
    EXPECT_TRUE(mesh.geometry.listValid);
    const GLuint name = mesh.geometry.listName;
    EXPECT_EQ(glIsList(name), GL_TRUE);

    Collapse(mesh);
    EXPECT_TRUE(DrawnRed(mesh)) << "a valid list is replayed, not sent again";
    EXPECT_EQ(mesh.geometry.listName, name);
}

TEST_F(MeshGlTest, ReleaseThenDrawRecompiles)
{
    IndexedMesh& mesh = Load("tri.mesh", CoveringTriangle());
    ASSERT_TRUE(DrawnRed(mesh));
    const GLuint old = mesh.geometry.listName;
    mesh.Command(kMeshCommandReleaseList, nullptr);
    EXPECT_FALSE(mesh.geometry.hasList);
    EXPECT_FALSE(mesh.geometry.listValid);
    EXPECT_EQ(glIsList(old), GL_FALSE);

    Collapse(mesh);
    EXPECT_FALSE(DrawnRed(mesh)) << "the recompiled list holds the new geometry";
    EXPECT_TRUE(mesh.geometry.hasList);
    EXPECT_EQ(glIsList(mesh.geometry.listName), GL_TRUE);

    // Releasing twice, or a mesh that never had a list, is harmless.
    mesh.Command(kMeshCommandReleaseList, nullptr);
    mesh.Command(kMeshCommandReleaseList, nullptr);
    EXPECT_FALSE(mesh.geometry.hasList);
}

TEST_F(MeshGlTest, CompileTwiceKeepsTheNameAndRebuilds)
{
    IndexedMesh& mesh = Load("tri.mesh", CoveringTriangle());
    glColor3f(0, 0, 1);
    mesh.Command(kMeshCommandCompileList, nullptr);
    const GLuint name = mesh.geometry.listName;
    ASSERT_EQ(glIsList(name), GL_TRUE);
    EXPECT_TRUE(mesh.geometry.listValid);
    EXPECT_TRUE(DrawnRed(mesh));

    Collapse(mesh);
    mesh.Command(kMeshCommandCompileList, nullptr);
    EXPECT_EQ(mesh.geometry.listName, name);
    EXPECT_EQ(glIsList(name), GL_TRUE);
    EXPECT_FALSE(DrawnRed(mesh)) << "a valid list is compiled again";
}

TEST_F(MeshGlTest, FlatMirrorIsAlwaysSentInImmediateMode)
{
    IndexedMesh& mirror = Load("mirror.mesh", CoveringTriangle(mesh_file::kTypeFlatMirror));
    ASSERT_EQ(mirror.Kind(), 2);
    mirror.Command(kMeshCommandCompileList, nullptr);
    EXPECT_TRUE(DrawnRed(mirror));
    Collapse(mirror);
    EXPECT_FALSE(DrawnRed(mirror)) << "the compiled list is never called";
}

TEST_F(MeshGlTest, RebuildMeshListsAndDestructionReleaseTheLists)
{
    IndexedMesh& a = Load("a.mesh", CoveringTriangle());
    a.userCount = 1; // else the next new mesh takes over its slot
    IndexedMesh& b = Load("b.mesh", CoveringTriangle());
    ASSERT_TRUE(DrawnRed(a));
    EXPECT_FALSE(b.geometry.hasList);
    Collapse(a);
    RebuildMeshLists();
    EXPECT_TRUE(a.geometry.listValid);
    EXPECT_TRUE(b.geometry.listValid) << "a mesh never drawn gets its list too";
    EXPECT_FALSE(DrawnRed(a)) << "the rebuilt list holds the current arrays";
    EXPECT_TRUE(DrawnRed(b));

    const GLuint names[] = {a.geometry.listName, b.geometry.listName};
    ResetMeshes();
    for (GLuint name : names) EXPECT_EQ(glIsList(name), GL_FALSE) << name;
}

// The last normal and texture coordinate sent in the immediate pass, by the
// material's shading and the tables the mesh has.
TEST_F(MeshGlTest, ImmediatePassSendsFlatOrSmoothNormals)
{
    struct Case {
        const char* name;
        int32_t shading;
        bool faceNormals, normals, texCoords;
        std::array<GLfloat, 3> normal;
        std::array<GLfloat, 2> texCoord;
    };
    const std::array<GLfloat, 3> preset{7, 8, 9};
    const Case cases[] = {
        {"flat: the face normal", 1, true, true, true, {0, 0, 1}, {0.5f, 0.6f}},
        {"smooth: the corner's normal", 0, true, true, true, {0.25f, 0.5f, 0.75f}, {0.5f, 0.6f}},
        {"flat without face normals sends none", 1, false, true, true, preset, {0.5f, 0.6f}},
        {"smooth without normals sends none", 0, true, false, false, preset, {0.9f, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMeshes();
        ResetMaterials();
        MeshFileData data = CoveringTriangle();
        if (!c.faceNormals) data.faceNormals.clear();
        if (!c.normals) {
            data.normals.clear();
            data.hasCornerNormals = false;
        }
        if (!c.texCoords) data.texCoords.clear();
        data.hasMaterial = true;
        data.materialName = "m";
        Put("n.mesh", data);
        Mesh& mesh = GetMesh(FindOrLoadMesh("n.mesh"));
        GetMaterial(mesh.materialIndex).shading = c.shading;
        glNormal3f(preset[0], preset[1], preset[2]);
        glTexCoord2f(0.9f, 0.9f);
        mesh.Draw();
        const auto n = Four(GL_CURRENT_NORMAL);
        const auto t = Four(GL_CURRENT_TEXTURE_COORDS);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(n[i], c.normal[i]) << "normal " << i;
        for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(t[i], c.texCoord[i]) << "coordinate " << i;
        EXPECT_EQ(static_cast<IndexedMesh&>(mesh).geometry.flat, c.shading == 1);
    }
}

// A list keeps the normals of the shading it was compiled with.
TEST_F(MeshGlTest, ValidListKeepsItsShading)
{
    MeshFileData data = CoveringTriangle();
    data.hasMaterial = true;
    data.materialName = "m";
    IndexedMesh& mesh = Load("n.mesh", data);
    mesh.Command(kMeshCommandCompileList, nullptr); // never drawn: smooth
    GetMaterial(mesh.materialIndex).shading = 1;
    mesh.Draw();
    EXPECT_TRUE(mesh.geometry.flat);
    EXPECT_FLOAT_EQ(Four(GL_CURRENT_NORMAL)[0], 0.25f);
}

class MeshSceneGlTest : public MeshGlTest {
protected:
    // A scene with a camera at the origin looking along -Y, entered as the
    // current one, so the render list measures from its camera.
    Scene* MakeScene()
    {
        Scene* scene = CreateScene("s");
        scene->AddObject(kObjectTypeCamera, "cam");
        currentScene = scene;
        return scene;
    }
    MeshObject* AddMesh(Scene* scene, const char* name, const char* mesh, Float3 at)
    {
        auto* object = static_cast<MeshObject*>(scene->AddObject(kObjectTypeMesh, name));
        object->SetString(kMeshObjectMeshName, mesh);
        object->position = at;
        return object;
    }
    void TearDown() override
    {
        currentScene = nullptr;
        MeshGlTest::TearDown();
    }
};

// Objects a camera sees, in the order of the passes that drew them: a mesh
// object that notes each Draw.
std::vector<std::string> drawOrder;

class NotingMesh : public MeshObject {
public:
    void Draw() override { drawOrder.emplace_back(GetName()); }
};

TEST_F(MeshSceneGlTest, PassesWithMeshObjects)
{
    MeshFileData clear = CoveringTriangle();
    clear.hasMaterial = true;
    clear.materialName = "glass";
    Put("glass.mesh", clear);
    Put("solid.mesh", CoveringTriangle());
    Scene* scene = MakeScene();
    MeshObject* glass = AddMesh(scene, "glass", "glass.mesh", {0, -10, 0});
    GetMaterial(glass->material).transparent = 1;
    MeshObject* solid = AddMesh(scene, "solid", "solid.mesh", {0, -12, 0});
    MeshObject* sky = AddMesh(scene, "sky", "solid.mesh", {0, -20, 0});
    sky->SetInt(1, 0);
    EXPECT_EQ(glass->pass, 2) << "a transparent material moves the object at the first render";
    scene->UpdateTick();
    scene->Activate();
    scene->Render();
    EXPECT_EQ(glass->pass, 3);
    EXPECT_EQ(solid->pass, 2);
    EXPECT_EQ(sky->pass, 1);
    EXPECT_EQ(sky->lit, 0);
    EXPECT_EQ(glass->lit, 1);
}

TEST_F(MeshSceneGlTest, TransparentPassDrawsFarToNear)
{
    MeshFileData clear = CoveringTriangle();
    clear.hasMaterial = true;
    clear.materialName = "glass";
    Put("glass.mesh", clear);
    Scene* scene = MakeScene();
    // Far, near, middle, and one whose sphere holds the camera: it counts as
    // lying at its radius (5), so it is drawn after the middle one (at 8).
    const struct {
        const char* name;
        Float3 at;
        float radius;
    } objects[] = {{"far", {0, -30, 0}, 1},
                   {"near", {0, -3, 0}, 1},
                   {"middle", {0, -8, 0}, 1},
                   {"around", {0, -1, 0}, 5}};
    for (const auto& o : objects) {
        auto* object = new NotingMesh;
        object->SetName(o.name);
        object->scene = scene;
        scene->root->AppendSibling(object);
        scene->objects.InsertSorted(object, object->GetName());
        object->SetString(kMeshObjectMeshName, "glass.mesh");
        object->position = o.at;
        object->bounds.radius = o.radius;
        object->bounds.radiusSquared = o.radius * o.radius;
    }
    GetMaterial(GetMesh(FindMesh("glass.mesh")).materialIndex).transparent = 1;
    scene->UpdateTick();
    scene->Activate();
    drawOrder.clear();
    scene->Render();
    const std::vector<std::string> expected{"far", "middle", "around", "near"};
    EXPECT_EQ(drawOrder, expected);
}

// A material's diffuse colour reaches the current colour; without a material
// the object's colour (the mesh's) does.
TEST_F(MeshSceneGlTest, MaterialOrObjectColour)
{
    MeshFileData red = CoveringTriangle();
    red.color[0] = 255;
    red.color[1] = 0;
    red.color[2] = 0;
    Put("red.mesh", red);
    MeshFileData blue = CoveringTriangle();
    blue.hasMaterial = true;
    blue.materialName = "blue";
    Put("blue.mesh", blue);
    Scene* scene = MakeScene();
    scene->activeCamera = scene->camera;
    MeshObject* plain = AddMesh(scene, "plain", "red.mesh", {0, -5, 0});
    MeshObject* dressed = AddMesh(scene, "dressed", "blue.mesh", {0, -5, 0});
    GetMaterial(dressed->material).diffuse = MaterialColor{0, 0, 1, 1};
    ResetMaterialState();
    plain->Render(RenderState{0, &scene->camera->view});
    auto colour = Four(GL_CURRENT_COLOR);
    EXPECT_FLOAT_EQ(colour[0], 1);
    EXPECT_FLOAT_EQ(colour[2], 0);
    dressed->Render(RenderState{0, &scene->camera->view});
    colour = Four(GL_CURRENT_COLOR);
    EXPECT_FLOAT_EQ(colour[0], 0);
    EXPECT_FLOAT_EQ(colour[2], 1);
}

// Use counts of meshes and materials as a mesh object moves between meshes.
TEST_F(MeshSceneGlTest, MeshNameMovesTheUseCounts)
{
    for (const char* name : {"a.mesh", "b.mesh", "c.mesh"}) {
        MeshFileData d = CoveringTriangle();
        d.hasMaterial = true;
        d.materialName = std::string("mat-") + name;
        Put(name, d);
    }
    Scene* scene = MakeScene();
    MeshObject* other = AddMesh(scene, "other", "a.mesh", {0, -5, 0});
    const int32_t a = other->mesh;
    const int32_t materialA = other->material;
    struct Move {
        const char* mesh;
        int32_t usersA, usersB, usersC;
    };
    // "other" holds one user of a.mesh throughout.
    const Move moves[] = {{"a.mesh", 2, 0, 0}, {"b.mesh", 1, 1, 0}, {"c.mesh", 1, 0, 1}, {"c.mesh", 1, 0, 1}};
    auto* object = static_cast<MeshObject*>(scene->AddObject(kObjectTypeMesh, "mover"));
    for (const Move& m : moves) {
        SCOPED_TRACE(m.mesh);
        object->SetString(kMeshObjectMeshName, m.mesh);
        EXPECT_EQ(object->meshName, m.mesh);
        EXPECT_EQ(GetMesh(FindMesh("a.mesh")).userCount, m.usersA);
        EXPECT_EQ(GetMesh(FindMesh("b.mesh")).userCount, m.usersB);
        EXPECT_EQ(GetMesh(FindMesh("c.mesh")).userCount, m.usersC);
        EXPECT_EQ(object->material, GetMesh(object->mesh).materialIndex);
    }
    // Each material: one user from its mesh's load, one from each object
    // that shows it; destroying the object gives its uses back.
    const int32_t materialC = object->material;
    EXPECT_EQ(GetMaterial(materialC).userCount, 2);
    scene->RemoveObject(object);
    EXPECT_EQ(GetMesh(FindMesh("c.mesh")).userCount, 0);
    EXPECT_EQ(GetMaterial(materialC).userCount, 1) << "the mesh keeps its own user";
    EXPECT_EQ(GetMesh(a).userCount, 1);
    EXPECT_EQ(GetMaterial(materialA).userCount, 2);
}

TEST_F(MeshSceneGlTest, MeshObjectWithoutMeshDrawsNothing)
{
    Scene* scene = MakeScene();
    scene->activeCamera = scene->camera;
    SceneObject* empty = scene->AddObject(kObjectTypeMesh, "empty");
    EXPECT_EQ(empty->GetType(), kObjectTypeMesh);
    EXPECT_EQ(empty->colored, 1);
    EXPECT_EQ(empty->lit, 1);
    PlainState();
    ResetMaterialState();
    empty->Render(RenderState{0, &scene->camera->view});
    EXPECT_EQ(Centre()[0], 0);
    EXPECT_TRUE(IsOn(GL_LIGHTING)) << "its lights are still applied";
}

} // namespace
