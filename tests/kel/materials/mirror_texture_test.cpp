// Flat mirrors turning mesh objects into mirrors, and mirror textures
// letting go of objects that leave their scene. No GL: nothing is drawn.
#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace {

class MirrorTextureTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetMeshes();
        mesh_ = CreateMesh(kMeshTypeFlatMirror, "glass.mesh");
        scene_ = CreateScene("room");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        ResetMeshes();
    }

    // A mesh object `name` showing the flat mirror, attached as taking the
    // mesh attaches it.
    SceneObject* AddMirror(const char* name)
    {
        SceneObject* object = scene_->AddObject(kObjectTypeMesh, name);
        GetMesh(mesh_).Command(kMeshCommandAttachMirror, object);
        return object;
    }

    MirrorTexture& MirrorOf(const char* name)
    {
        const int32_t index = FindTexture((std::string(name) + "#flat_mirror").c_str());
        EXPECT_GE(index, 0);
        EXPECT_EQ(GetTexture(index).Kind(), texture_file::kKindMirror);
        return static_cast<MirrorTexture&>(GetTexture(index));
    }

    int32_t mesh_ = -1;
    Scene* scene_ = nullptr;
};

TEST_F(MirrorTextureTest, EveryMeshObjectGetsAMaterialAndMirrorOfItsOwn)
{
    SceneObject* left = AddMirror("left");
    SceneObject* right = AddMirror("right");
    for (SceneObject* object : {left, right}) {
        SCOPED_TRACE(object->GetName());
        const std::string name = std::string(object->GetName()) + "#flat_mirror";
        const Material& m = GetMaterial(object->material);
        EXPECT_EQ(m.name, name);
        EXPECT_EQ(m.userCount, 1);
        EXPECT_EQ(m.textureIndex, FindTexture(name.c_str()));
        MirrorTexture& mirror = MirrorOf(object->GetName());
        EXPECT_EQ(mirror.owner.load(), object);
        EXPECT_EQ(mirror.userCount, 1);
        EXPECT_EQ(mirror.lastUpdate, -1);
        EXPECT_EQ(mirror.mirrorCamera, nullptr);
    }
    EXPECT_NE(left->material, right->material);

    // Only mesh objects become mirrors.
    SceneObject* group = scene_->AddObject(kObjectTypeGroup, "group");
    GetMesh(mesh_).Command(kMeshCommandAttachMirror, group);
    EXPECT_EQ(FindTexture("group#flat_mirror"), -1);
    EXPECT_EQ(group->material, -1);
}

// A mirror whose object, or whose camera, leaves the scene keeps no pointer
// to it; the other mirror keeps its own.
TEST_F(MirrorTextureTest, ObjectsThatLeaveTheSceneAreForgotten)
{
    SceneObject* left = AddMirror("left");
    SceneObject* right = AddMirror("right");
    SceneObject* camera = scene_->AddObject(kObjectTypeCamera, "left#flat_mirror");
    MirrorOf("left").mirrorCamera = camera;

    scene_->RemoveObject(camera);
    EXPECT_EQ(MirrorOf("left").mirrorCamera, nullptr);
    EXPECT_EQ(MirrorOf("left").owner.load(), left);

    scene_->RemoveObject(left);
    EXPECT_EQ(MirrorOf("left").owner.load(), nullptr);
    EXPECT_EQ(MirrorOf("right").owner.load(), right);

    DeleteScene("room");
    scene_ = nullptr;
    EXPECT_EQ(MirrorOf("right").owner.load(), nullptr);
}

} // namespace
