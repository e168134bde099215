// NameList and RenderList: the comparisons that order a scene's objects.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using SortedObjectListTest = EngineTest;

TEST_F(SortedObjectListTest, NameListOrdersByUnsignedBytes)
{
    NameList list(128);
    // Created at full size and not resized later, because the list keeps pointers to the elements
    // and a reallocation would leave them dangling.
    std::vector<SceneObject> objects(6);
    const char* names[] = {"b", "ab", "B", "a", "Ab", "\xC3\xA9"};
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i].SetName(names[i]);
        list.InsertSorted(&objects[i], objects[i].GetName());
    }
    std::vector<std::string> order;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        order.push_back(static_cast<SceneObject*>(list.At(static_cast<int32_t>(i)))->name);
    }
    // Upper case before lower case, a prefix before its extensions, bytes
    // above 127 after all of ASCII.
    EXPECT_EQ(order, (std::vector<std::string>{"Ab", "B", "a", "ab", "b", "\xC3\xA9"}));
    EXPECT_EQ(list.Find("ab"), 3);
    // Find wants the whole name: "A" is a prefix of "Ab" and still gives -1.
    EXPECT_EQ(list.Find("A"), -1);
    EXPECT_EQ(list.Compare(&objects[3], "a"), 0);
    EXPECT_LT(list.Compare(&objects[3], "ab"), 0);
}

TEST_F(SortedObjectListTest, TransparentPassRunsFarToNearWithSpheresHoldingTheCamera)
{
    Scene* scene = CreateScene("s");
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    Place(*k, {0, 0, 0});
    // Compare depends on the pass and camera set here, so this must come before any comparison or
    // insertion.
    scene->renderList.BeginPass(3, k);

    struct Case {
        const char* what;
        float a, ta, b, tb; // squared distances and squared radii of e and k
        int32_t expected;
    };
    // The result is the key's value minus the element's, so the farther one sorts first: 25 - 100
    // = -75. If just one sphere holds the camera, its squared radius replaces its squared
    // distance: 49 - 36 = 13 for the key, 36 - 49 = -13 for the element. If both hold it, the
    // distances count again: 9 - 4 = 5. 10 - 10.75 truncates to 0.
    const Case cases[] = {
        {"neither holds the camera", 100, 1, 25, 1, -75}, {"both hold it", 4, 16, 9, 25, 5},
        {"only the key holds it", 36, 1, 4, 49, 13},      {"only the element holds it", 4, 49, 36, 1, -13},
        {"truncated toward zero", 10.75f, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject e, key;
        Place(e, {std::sqrt(c.a), 0, 0}, std::sqrt(c.ta));
        Place(key, {0, std::sqrt(c.b), 0}, std::sqrt(c.tb));
        EXPECT_EQ(scene->renderList.Compare(&e, &key), c.expected);
    }

    // Sorted: the farthest first; a sphere around the camera counts at its
    // radius.
    SceneObject near, far, mid, around;
    Place(near, {0, -2, 0});
    Place(far, {0, -30, 0});
    Place(mid, {0, -10, 0});
    Place(around, {0, -1, 0}, 20);
    // Squared, the values are 4, 900, 400 and 100: the sphere of radius 20 counts as 400 although
    // its centre is 1 away.
    for (SceneObject* o : {&near, &far, &around, &mid}) {
        scene->renderList.InsertSorted(o, o);
    }
    ASSERT_EQ(scene->renderList.Count(), 4u);
    EXPECT_EQ(scene->renderList.At(0), &far);
    EXPECT_EQ(scene->renderList.At(1), &around);
    EXPECT_EQ(scene->renderList.At(2), &mid);
    EXPECT_EQ(scene->renderList.At(3), &near);
    // The scene outlives these local objects, so its list must not keep pointers to them.
    scene->renderList.ClearCount();
}

TEST_F(SortedObjectListTest, OtherPassesGroupByTextureThenMaterial)
{
    const int32_t m0 = CreateMaterial("m0");
    // A user count of 1 keeps the next CreateMaterial from handing out the same record again.
    GetMaterial(m0).userCount = 1;
    const int32_t m1 = CreateMaterial("m1");
    GetMaterial(m1).userCount = 1;
    const int32_t m2 = CreateMaterial("m2");
    GetMaterial(m2).userCount = 1;
    GetMaterial(m0).textureIndex = 7;
    GetMaterial(m1).textureIndex = 2;
    GetMaterial(m2).textureIndex = 2;
    RenderList list(128);
    list.BeginPass(2, nullptr);
    SceneObject a, b, c, plain;
    a.material = m0;
    b.material = m2;
    c.material = m1;
    for (SceneObject* o : {&a, &b, &plain, &c}) {
        list.InsertSorted(o, o);
    }
    // The default material (texture -1) first, then texture 2 by material
    // index, then texture 7.
    EXPECT_EQ(list.At(0), &plain);
    EXPECT_EQ(list.At(1), &c);
    EXPECT_EQ(list.At(2), &b);
    EXPECT_EQ(list.At(3), &a);
    // The textures are equal, so the material indices decide; between a and b the textures do, 7 -
    // 2 = 5.
    EXPECT_EQ(list.Compare(&b, &c), m2 - m1);
    EXPECT_EQ(list.Compare(&a, &b), 5);
    // The materials were assigned directly, without taking references. Back at -1, the destructors
    // have none to release.
    for (SceneObject* o : {&a, &b, &c}) {
        o->material = -1;
    }
}

} // namespace
