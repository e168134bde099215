// Scenes: building the object tree, finding and removing objects, the tick,
// the pass loop, and the two scene lists.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SceneTest = EngineTest;

// Every Draw adds to this one log, which outlives a single test, so it is cleared just before each
// RenderPasses call whose drawing is checked.
std::vector<std::string> drawn;

// Draws by noting its name and the pass under way.
class Drawable : public SceneObject {
public:
    void Draw() override { drawn.push_back(name + "@" + std::to_string(currentPass)); }
};

TEST_F(SceneTest, AddObjectBuildsTheTree)
{
    Scene* scene = CreateScene("s");
    SceneObject* root = scene->AddObject(0, "root");
    EXPECT_EQ(scene->root, root);
    EXPECT_EQ(root->scene, scene);
    // Without addAsChild a new object goes in beside the current one and becomes the current one
    // itself.
    SceneObject* second = scene->AddObject(0, "second");
    EXPECT_EQ(root->nextSibling, second);
    EXPECT_EQ(scene->current, second);

    // The flag holds for one object: AddObject hangs the next one under the current object and
    // sets the flag back to 0. The object after that is again a sibling, one level down, and
    // shares the parent.
    scene->addAsChild = 1;
    SceneObject* child = scene->AddObject(0, "child");
    EXPECT_EQ(second->firstChild, child);
    EXPECT_EQ(child->parent, second);
    EXPECT_EQ(scene->addAsChild, 0);
    SceneObject* nextChild = scene->AddObject(0, "nextChild");
    EXPECT_EQ(child->nextSibling, nextChild);
    EXPECT_EQ(nextChild->parent, second);

    // The first camera stays the scene's camera.
    SceneObject* k1 = scene->AddObject(2, "k1");
    scene->AddObject(2, "k2");
    EXPECT_EQ(scene->camera, k1);
    // One list holds the objects of every level and type: four plain ones and two cameras.
    EXPECT_EQ(scene->objects.Count(), 6u);
    EXPECT_EQ(scene->FindObject("child"), child);
    scene->SelectObject("root");
    EXPECT_EQ(scene->current, root);
}

TEST_F(SceneTest, UnknownTypesAndNamesAreFatal)
{
    Scene* scene = CreateScene("s");
    scene->AddObject(0, "here");
    // EXPECT_EXIT runs its statement in a child process, so the fatal exit leaves this process and
    // its scene intact for the checks that follow.
    EXPECT_EXIT(scene->AddObject(5, "five"), ::testing::ExitedWithCode(1), "CreateObject: undefined object type");
    EXPECT_EXIT(scene->AddObject(-1, "x"), ::testing::ExitedWithCode(1), "CreateObject: undefined object type");
    EXPECT_EXIT(scene->SelectObject("x"), ::testing::ExitedWithCode(1), "object x not found");
    // The pattern q+ accepts the name at whatever length the message shows it. Exit code 1 tells
    // an orderly fatal error from a crash on a name this long.
    const std::string longName(5000, 'q');
    EXPECT_EXIT(scene->FindObject(longName.c_str()), ::testing::ExitedWithCode(1), "object q+ not found");
}

TEST_F(SceneTest, FindObjectByValueMatchesTheMaterialIndex)
{
    Scene* scene = CreateScene("s");
    SceneObject* a = scene->AddObject(0, "a");
    SceneObject* b = scene->AddObject(0, "b");
    a->material = 4;
    b->material = 7;
    EXPECT_EQ(scene->FindObjectByValue(7), b);
    // Both objects have left the default material -1, so nothing matches. A search by value then
    // gives null, where a search by name would end the process.
    EXPECT_EQ(scene->FindObjectByValue(-1), nullptr);
}

TEST_F(SceneTest, RemovingObjectsLeavesNoPointerToThem)
{
    Scene* scene = CreateScene("s");
    SceneObject* root = scene->AddObject(0, "root");
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    auto* lamp = static_cast<Light*>(scene->AddObject(1, "lamp"));
    SceneObject* lit = scene->AddObject(0, "lit");
    lit->lit = 1;
    lit->position = Float3{0, -5, 0}; // in front of the camera
    lamp->kind = kLightPoint;
    // The lamp is registered before the tick because the tick is what gives the lit object its
    // light and its camera. The two asserts make sure that there are pointers for the removals to
    // clear.
    lamp->HandleMessage(kMsgRegisterLight, MessageArgs::None());
    scene->UpdateTick();
    ASSERT_EQ(lit->lights[0], lamp);
    ASSERT_EQ(lit->cameras.Count(), 1u);

    scene->RemoveObject(lamp);
    EXPECT_EQ(lit->lights[0], nullptr);
    EXPECT_EQ(scene->lights.Count(), 0u);
    scene->RemoveObject(k);
    EXPECT_EQ(scene->camera, nullptr);
    EXPECT_EQ(lit->cameras.Count(), 0u);

    // Null removes the current object; the next object joins the top level.
    EXPECT_EQ(scene->current, lit);
    // The current object is still the last one added, since removing the lamp and the camera did
    // not move it. Once it is gone there is no current object for AddObject to attach to, so the
    // next one goes behind the root.
    scene->RemoveObject(nullptr);
    EXPECT_EQ(scene->current, nullptr);
    EXPECT_EQ(scene->objects.Count(), 1u);
    SceneObject* later = scene->AddObject(0, "later");
    EXPECT_EQ(scene->root, root);
    EXPECT_EQ(root->nextSibling, later);

    // Removing the root leaves its next sibling as the root.
    scene->RemoveObject(root);
    EXPECT_EQ(scene->root, later);
    // Another tick goes through the scene after all the removals, where a pointer left to a
    // removed object could be followed.
    scene->UpdateTick();
}

TEST_F(SceneTest, ObjectsWithEqualNamesAreRemovedByPointer)
{
    Scene* scene = CreateScene("s");
    scene->AddObject(0, "a");
    SceneObject* twin1 = scene->AddObject(0, "twin");
    SceneObject* twin2 = scene->AddObject(0, "twin");
    scene->AddObject(0, "z");
    // The twins have the same key in the list sorted by name, so a search by name could land on
    // either. Removal has to take the one whose pointer was given.
    scene->RemoveObject(twin2);
    ASSERT_EQ(scene->objects.Count(), 3u);
    EXPECT_EQ(scene->FindObject("twin"), twin1);
}

TEST_F(SceneTest, ATopLevelOfAHundredThousandObjectsTicksAndIsDestroyed)
{
    Scene* scene = CreateScene("big");
    char name[16];
    // A walk that called itself for each next sibling would go 100,000 calls deep, both in the
    // tick and in the deletion. The zero-padded numbers make the names ascend, so each new object
    // sorts behind all the earlier ones.
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(name, sizeof name, "o%06d", i);
        scene->AddObject(0, name);
    }
    // The first and the last object are moved, so the checks after the tick show that it reached
    // both ends of the sibling chain.
    scene->root->position = Float3{1, 0, 0};
    scene->current->position = Float3{2, 0, 0};
    scene->UpdateTick();
    EXPECT_EQ(GetTranslation(scene->current->world).x, 2.0f);
    EXPECT_EQ(scene->root->dirty, 0);
    DeleteScene("big");
    EXPECT_EQ(mainScenes, nullptr);
}

TEST_F(SceneTest, PassesRunAsLongAsObjectsAskForThem)
{
    Scene* scene = CreateScene("s");
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    currentScene = scene;
    // This does by hand what AddObject does for the built-in types: it links the object into the
    // tree, where the tick finds it, and into the list sorted by name. The name must be set before
    // InsertSorted, which uses it as the key. The current object stays the camera.
    auto add = [&](const char* name, int32_t pass) {
        auto* o = new Drawable;
        o->SetName(name);
        o->scene = scene;
        o->pass = pass;
        scene->current->AppendSibling(o);
        scene->objects.InsertSorted(o, o->GetName());
        o->position = Float3{0, -5, 0}; // in front of the camera: seen
        return o;
    };
    add("opaque", 2);
    scene->UpdateTick();
    drawn.clear();
    scene->RenderPasses(k);
    // The counter ends one past the last pass run.
    EXPECT_EQ(currentPass, 3); // passes 0, 1 and 2
    EXPECT_EQ(drawn, (std::vector<std::string>{"opaque@2"}));

    Drawable* glass = add("glass", 2);
    // The opacity controller moves the object from the pass 2 it was added with to pass 3.
    glass->HandleMessage(kMsgCreateController, Words().Int(kSlotOpacity).Int(3).Args());
    Drawable* sky = add("sky", 2);
    // Setting this value makes the object a background, which is drawn in pass 1, before the
    // opaque ones.
    sky->SetInt(kIntBackground, 0);
    Drawable* unseen = add("unseen", 2);
    const int32_t clear = CreateMaterial("clear");
    // A transparent material also sends its object to pass 3; window->pass, 2 when added, is
    // checked for that below.
    GetMaterial(clear).transparent = 1;
    GetMaterial(clear).userCount = 1;
    Drawable* window = add("window", 2);
    window->material = clear;
    k->dirty = 1; // the camera looks again, and sees the new objects
    scene->UpdateTick();
    // The tick fills the list of cameras that see an object, so it can be emptied only afterwards.
    // Without a camera in it the object is not drawn, which leaves four entries for five objects.
    unseen->cameras.ClearCount();
    drawn.clear();
    scene->RenderPasses(k);
    EXPECT_EQ(currentPass, 4);
    EXPECT_EQ(window->pass, 3);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], "sky@1");
    EXPECT_EQ(drawn[1], "opaque@2");
    // The glass and the window stand at the same place, so their order within pass 3 is left open
    // and just the pass is compared.
    EXPECT_EQ(drawn[2].substr(drawn[2].size() - 2), "@3");
    EXPECT_EQ(drawn[3].substr(drawn[3].size() - 2), "@3");
    // The list's storage is given back once the passes are over, not merely its count reset.
    EXPECT_EQ(scene->renderList.Capacity(), 0u);
    window->material = -1;
}

TEST_F(SceneTest, SceneListsKeepCreationOrder)
{
    Scene* a = CreateScene("a");
    Scene* b = CreateScene("b");
    // This switch decides which of the two lists CreateScene appends to. The name "b" is used in
    // both on purpose, to show which list a search tries first.
    addToOverlays = 1;
    Scene* overlayB = CreateScene("b");
    Scene* onlyOverlay = CreateScene("o");
    Scene* unnamed = CreateScene(nullptr);
    addToOverlays = 0;
    EXPECT_EQ(targetScene, unnamed);
    EXPECT_EQ(unnamed->name, "__empty__");
    EXPECT_EQ(mainScenes, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(overlayScenes, overlayB);
    // The main list is searched before the overlays, and upper and lower case differ.
    EXPECT_EQ(FindScene("b"), b);
    EXPECT_EQ(FindScene("o"), onlyOverlay);
    EXPECT_EQ(FindScene("B"), nullptr);
    SelectScene("a");
    EXPECT_EQ(targetScene, a);
    // An unknown name clears the target scene; it is not fatal, as an unknown object name is.
    SelectScene("none");
    EXPECT_EQ(targetScene, nullptr);

    // The windows overlap from 50 to 100. At 75 both scenes qualify and the earlier in the list
    // wins, at 150 only b does, and at 201 neither, which clears the current scene.
    a->start = 0;
    a->end = 100;
    b->start = 50;
    b->end = 200;
    SelectSceneAt(75, mainScenes);
    EXPECT_EQ(currentScene, a);
    SelectSceneAt(150, mainScenes);
    EXPECT_EQ(currentScene, b);
    SelectSceneAt(201, mainScenes);
    EXPECT_EQ(currentScene, nullptr);

    // Both globals point at the scene about to be deleted, so DeleteScene has to clear them as
    // well as unlink it.
    currentScene = a;
    targetScene = a;
    DeleteScene("a");
    EXPECT_EQ(mainScenes, b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(currentScene, nullptr);
    EXPECT_EQ(targetScene, nullptr);
    DeleteScene("b"); // the main one: the overlay "b" stays
    EXPECT_EQ(mainScenes, nullptr);
    EXPECT_EQ(FindScene("b"), overlayB);
    // With the main "b" gone, the same call now reaches the overlay of that name. A name in
    // neither list is ignored.
    DeleteScene("b");
    EXPECT_EQ(overlayScenes, onlyOverlay);
    DeleteScene("missing");
}

TEST_F(SceneTest, ASceneWindowHoldsItsStartAndItsEnd)
{
    // Two adjacent windows in each list: [10, 100] and [101, 200].
    for (const int32_t overlays : {0, 1}) {
        addToOverlays = overlays;
        Scene* first = CreateScene("first");
        Scene* second = CreateScene("second");
        addToOverlays = 0;
        first->start = 10;
        first->end = 100;
        second->start = 101;
        second->end = 200;
        // In the second round the main list still holds the first round's scenes with the same
        // windows, so a search that ignored the given head would return the wrong scene.
        Scene* head = overlays != 0 ? overlayScenes : mainScenes;
        const struct {
            int32_t t;
            Scene* want;
        } rows[] = {{9, nullptr}, {10, first}, {100, first}, {101, second}, {200, second}, {201, nullptr}};
        for (const auto& row : rows) {
            // Cleared for each row, so that the scene found for the row before cannot pass for
            // this one's answer.
            currentScene = nullptr;
            SelectSceneAt(row.t, head);
            EXPECT_EQ(currentScene, row.want) << "t = " << row.t << (overlays != 0 ? " among the overlays" : "");
        }
    }
}

} // namespace
