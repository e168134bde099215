// SceneObject: parameters, messages, controllers, the tree and its walks,
// the per-tick update and destruction.
#include "engine_test_support.h"
#include "kel/animation/controller_factory.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three events land here in nearly the same form: a Recorder's bare name for message 77 and for a
// recomputed transform, and "~" plus the name for its destruction. The vector is shared by the
// whole file, so a test with several phases clears it between them and can then compare the exact
// order of one phase.
std::vector<std::string> journal;

// Writes what happens to it into `journal`.
class Recorder : public SceneObject {
public:
    explicit Recorder(const char* label) { SetName(label); }
    // This body runs before the base class destructor, so an object deleted directly writes its
    // entry ahead of the children that SceneObject then destroys.
    ~Recorder() override { journal.push_back("~" + name); }
    bool HandleMessage(int16_t code, MessageArgs args) override
    {
        // Code 77 belongs to these tests. The entry is written first and the message still goes on
        // to the base class, so the return value stays the base class's answer.
        if (code == 77) {
            journal.push_back(name);
        }
        return SceneObject::HandleMessage(code, args);
    }
    // The order of these entries is the order in which UpdateTree recomputes objects; an object
    // that is skipped leaves no entry.
    void OnTransformChanged() override { journal.push_back(name); }
};

// The key block of a linear vector controller (type 4): N, then time, x, y, z.
Words VectorKeys(std::initializer_list<std::array<float, 4>> keys)
{
    // The count goes first, then four words per key with the time as an integer. A single key {10,
    // 4, 5, 6} becomes 1, 10, 4.0f, 5.0f, 6.0f. Times arrive as floats and are truncated, so give
    // whole numbers.
    Words w;
    w.Int(static_cast<int32_t>(keys.size()));
    for (const auto& k : keys) {
        w.Int(static_cast<int32_t>(k[0])).Float(k[1]).Float(k[2]).Float(k[3]);
    }
    return w;
}

class SceneObjectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A Forest is destroyed as its test body ends and still writes to the journal; without
        // this the next test would start with those entries.
        journal.clear();
    }
};

TEST_F(SceneObjectTest, StartsWithTheDocumentedValues)
{
    SceneObject o;
    EXPECT_EQ(o.GetType(), 0);
    EXPECT_EQ(o.pass, 2);
    EXPECT_EQ(o.visible, 1);
    EXPECT_EQ(o.dirty, 1);
    EXPECT_EQ(o.material, -1);
    EXPECT_EQ(o.animated, 1);
    EXPECT_EQ(o.motionChanged, 1);
    EXPECT_EQ(o.moving, 0);
    for (int i = 0; i < SceneObject::kLightSlots; ++i) {
        EXPECT_EQ(o.lights[i], nullptr);
        EXPECT_EQ(o.lightWeights[i], 256.0f);
    }
    EXPECT_EQ(o.rotation.w, 1.0f);
    EXPECT_EQ(o.scale.y, 1.0f);
}

TEST_F(SceneObjectTest, SetIntCodes)
{
    SceneObject o;
    o.SetInt(kIntColor, 0x80FF0000u); // bytes from the lowest: 0, 0, 255, 128
    EXPECT_EQ(o.color.r, 0.0f);
    EXPECT_EQ(o.color.g, 0.0f);
    EXPECT_EQ(o.color.b, 1.0f);
    // Written as a product with the reciprocal because EXPECT_EQ compares floats exactly, and 128
    // / 255 may round to a different last bit.
    EXPECT_EQ(o.color.a, 128.0f * (1.0f / 255.0f));

    // Starts from lit = 1 so that the clearing shows. The background code moves the object to pass
    // 1 and turns lighting off even though the value passed is 0.
    o.lit = 1;
    o.SetInt(kIntBackground, 0);
    EXPECT_EQ(o.pass, 1);
    EXPECT_EQ(o.lit, 0);

    o.SetInt(kIntAnimated, 0);
    o.SetInt(kIntLit, 1);
    EXPECT_EQ(o.GetInt(kIntAnimated), 0);
    EXPECT_EQ(o.GetInt(kIntLit), 1);
    o.SetInt(99, 5); // unknown codes change nothing
    EXPECT_EQ(o.GetInt(99), 0);
    // The float getter does not convert integer parameters: lit is 1 here, yet its code reads as
    // 0.0f.
    EXPECT_EQ(o.GetFloat(kIntLit), 0.0f);
}

TEST_F(SceneObjectTest, VisibilityAndFlagMessages)
{
    SceneObject o;
    EXPECT_TRUE(o.HandleMessage(kMsgHide, MessageArgs::None()));
    EXPECT_EQ(o.visible, 0);
    o.HandleMessage(kMsgToggleVisible, MessageArgs::None());
    EXPECT_EQ(o.visible, 1);
    o.HandleMessage(kMsgToggleVisible, MessageArgs::None());
    EXPECT_EQ(o.visible, 0);
    o.HandleMessage(kMsgShow, MessageArgs::None());
    EXPECT_EQ(o.visible, 1);
    // Both flags start at 1 in a new object, so they are zeroed first; otherwise the checks below
    // would pass without the messages doing anything.
    o.dirty = 0;
    o.motionChanged = 0;
    o.HandleMessage(kMsgMarkDirty, MessageArgs::None());
    o.HandleMessage(kMsgMotionChanged, MessageArgs::None());
    EXPECT_EQ(o.dirty, 1);
    EXPECT_EQ(o.motionChanged, 1);
    // A code without a handler still counts as accepted. False is left for a refused message,
    // which is what lets SendToAll report refusals.
    EXPECT_TRUE(o.HandleMessage(1234, MessageArgs::None()));
}

TEST_F(SceneObjectTest, SetNameNullUsesTheAddressInUpperCaseHex)
{
    SceneObject o;
    o.SetName(nullptr);
    char expected[32];
    // PRIXPTR gives upper-case digits with no 0x prefix and no padding, and the generated name has
    // to match that exactly.
    std::snprintf(expected, sizeof expected, "%" PRIXPTR, reinterpret_cast<uintptr_t>(&o));
    EXPECT_EQ(o.name, expected);
    o.SetName("camera");
    EXPECT_STREQ(o.GetName(), "camera");
}

TEST_F(SceneObjectTest, ControllerMessages)
{
    SceneObject o;
    // 2000 on the opacity slot moves the object to the blended pass.
    o.pass = 1;
    // The arguments are the slot code, then the controller type. Pass starts at 1 so that the move
    // to 3 is visible.
    EXPECT_TRUE(o.HandleMessage(kMsgCreateController, Words().Int(kSlotOpacity).Int(3).Args()));
    ASSERT_NE(o.opacityController, nullptr);
    EXPECT_EQ(o.opacityController->GetControllerType(), 3);
    EXPECT_EQ(o.pass, 3);

    // 2001 replaces the keys each time.
    ASSERT_TRUE(o.HandleMessage(kMsgCreateController, Words().Int(kSlotPosition).Int(4).Args()));
    EXPECT_EQ(o.pass, 3);
    EXPECT_TRUE(
        o.HandleMessage(kMsgLoadController,
                        Words().Int(kSlotPosition).Append(VectorKeys({{{0, 1, 2, 3}}, {{10, 4, 5, 6}}})).Args()));
    // Two keys now and one after the next load: loading replaces, since appending would give
    // three.
    EXPECT_EQ(o.positionController->GetKeyCount(), 2);
    EXPECT_TRUE(
        o.HandleMessage(kMsgLoadController, Words().Int(kSlotPosition).Append(VectorKeys({{{5, 7, 8, 9}}})).Args()));
    EXPECT_EQ(o.positionController->GetKeyCount(), 1);

    // A block claiming more records than the bytes hold is refused: false,
    // keys unchanged.
    EXPECT_FALSE(o.HandleMessage(kMsgLoadController, Words().Int(kSlotPosition).Int(3).Int(1).Args()));
    EXPECT_EQ(o.positionController->GetKeyCount(), 1);
    // Only the slot word, no block at all.
    EXPECT_FALSE(o.HandleMessage(kMsgLoadController, Words().Int(kSlotPosition).Args()));

    // 2002 empties the slot.
    EXPECT_TRUE(o.HandleMessage(kMsgDeleteController, Words().Int(kSlotPosition).Args()));
    EXPECT_EQ(o.positionController, nullptr);
    // Loading into an empty slot reads nothing and does nothing.
    EXPECT_TRUE(o.HandleMessage(kMsgLoadController, Words().Int(kSlotPosition).Args()));
}

TEST_F(SceneObjectTest, ControllerMessagesWithMissingWordsOrUnknownSlots)
{
    SceneObject o;
    // The slot is known but the type word is missing, so nothing may be created; the null check
    // below covers that.
    EXPECT_FALSE(o.HandleMessage(kMsgCreateController, Words().Int(kSlotPosition).Args()));
    EXPECT_FALSE(o.HandleMessage(kMsgCreateController, MessageArgs::None()));
    EXPECT_FALSE(o.HandleMessage(kMsgDeleteController, MessageArgs::None()));
    EXPECT_EQ(o.positionController, nullptr);
    // A slot code the class does not know: nothing, not even the type check.
    EXPECT_TRUE(o.HandleMessage(kMsgCreateController, Words().Int(9).Int(99).Args()));
    EXPECT_TRUE(o.HandleMessage(kMsgDeleteController, Words().Int(9).Args()));
}

TEST_F(SceneObjectTest, ControllerSlotsReportTheirFieldAndItsSize)
{
    SceneObject o;
    // Addresses are compared, not contents: a slot must point at the object's own field and owning
    // pointer, because evaluation writes through them. The sizes are in bytes: 12 for three
    // floats, 16 for four, 4 for one.
    struct SlotCase {
        uint32_t code;
        std::unique_ptr<Controller>* controller;
        void* value;
        uint32_t size;
    };
    const SlotCase cases[] = {
        {kSlotPosition, &o.positionController, &o.position, 12},
        {kSlotRotation, &o.rotationController, &o.rotation, 16},
        {kSlotScale, &o.scaleController, &o.scale, 12},
        {kSlotOpacity, &o.opacityController, &o.opacity, 4},
        {4, nullptr, nullptr, 0},
        {1000, nullptr, nullptr, 0},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.code);
        const ControllerSlot slot = o.GetControllerSlot(c.code);
        // Exists() tells whether the code names a slot, not whether a controller is installed. The
        // object here has none, and its four known slots still exist.
        EXPECT_EQ(slot.Exists(), c.controller != nullptr);
        EXPECT_EQ(slot.controller, c.controller);
        EXPECT_EQ(slot.value, c.value);
        EXPECT_EQ(slot.valueSize, c.size);
    }
}

// A controller whose value is larger than its slot fills the slot and leaves
// the fields after it alone; a smaller one writes its own size.
TEST_F(SceneObjectTest, ControllersWriteNoMoreThanTheirSlot)
{
    SceneObject o;
    o.position = Float3{1, 2, 3};
    // Step rotations (type 11) on opacity and on scale, one key (w, x, y, z).
    const Words rotationKey = Words().Int(1).Int(0).Float(0.25f).Float(0.5f).Float(0.75f).Float(9);
    for (uint32_t slot : {kSlotOpacity, kSlotScale}) {
        ASSERT_TRUE(o.HandleMessage(kMsgCreateController, Words().Int(slot).Int(11).Args()));
        ASSERT_TRUE(o.HandleMessage(kMsgLoadController, Words().Int(slot).Append(rotationKey).Args()));
    }
    // A linear float (type 3) on position: x only.
    ASSERT_TRUE(o.HandleMessage(kMsgCreateController, Words().Int(kSlotPosition).Int(3).Args()));
    ASSERT_TRUE(o.HandleMessage(kMsgLoadController, Words().Int(kSlotPosition).Int(1).Int(0).Float(7).Args()));

    o.HandleMessage(kMsgEvaluateControllers, MessageArgs::None());
    // Evaluates opacity directly at time 0, so that its checks do not depend on the message
    // covering this slot.
    o.GetControllerSlot(kSlotOpacity).Evaluate(0);
    // The float controller writes 4 bytes, so x becomes 7 while y and z keep the 2 and 3 set at
    // the start.
    EXPECT_EQ(o.position.x, 7.0f);
    EXPECT_EQ(o.position.y, 2.0f);
    EXPECT_EQ(o.position.z, 3.0f);
    EXPECT_EQ(o.scale.x, 0.25f);
    EXPECT_EQ(o.scale.y, 0.5f);
    EXPECT_EQ(o.scale.z, 0.75f);
    EXPECT_EQ(o.rotationController, nullptr); // the field after scale
    EXPECT_EQ(o.opacity, 0.25f);
    EXPECT_EQ(o.lit, 0); // the fields after opacity
    for (int i = 0; i < SceneObject::kLightSlots; ++i) {
        EXPECT_EQ(o.lights[i], nullptr) << i;
    }
}

TEST_F(SceneObjectTest, UnknownControllerTypeIsFatal)
{
    SceneObject o;
    // The statement runs in a child process, which must end with exit code 1 and print the text to
    // stderr. The object in this process is not changed by it.
    EXPECT_EXIT(o.HandleMessage(kMsgCreateController, Words().Int(kSlotPosition).Int(12).Args()),
                ::testing::ExitedWithCode(1), "Wrong controller type");
}

// A:(A1, A2:(A2a)), B, C at the top level.
struct Forest {
    Recorder* a = new Recorder("A");
    Recorder* a1 = new Recorder("A1");
    Recorder* a2 = new Recorder("A2");
    Recorder* a2a = new Recorder("A2a");
    Recorder* b = new Recorder("B");
    Recorder* c = new Recorder("C");

    Forest()
    {
        // Order matters: A1 gets its parent first, so A2, appended beside it, takes A as its
        // parent too. B and C are appended to a top-level object and keep a null parent.
        a->AddChild(a1);
        a1->AppendSibling(a2);
        a2->AddChild(a2a);
        a->AppendSibling(b);
        b->AppendSibling(c);
    }
    ~Forest()
    {
        // Deleting an object takes its descendants along but not its siblings, so naming the three
        // top-level objects is enough. A test may set a member to null after deleting it, since
        // deleting null does nothing.
        for (SceneObject* o :
             {static_cast<SceneObject*>(c), static_cast<SceneObject*>(b), static_cast<SceneObject*>(a)}) {
            delete o;
        }
    }
};

TEST_F(SceneObjectTest, AddChildAndAppendSiblingLinkWholeLists)
{
    Forest f;
    EXPECT_EQ(f.a->firstChild, f.a1);
    EXPECT_EQ(f.a1->nextSibling, f.a2);
    EXPECT_EQ(f.a2->prevSibling, f.a1);
    EXPECT_EQ(f.a2->parent, f.a);
    EXPECT_EQ(f.a2a->parent, f.a2);
    EXPECT_EQ(f.c->prevSibling, f.b);
    EXPECT_EQ(f.b->parent, nullptr);

    // A whole sibling list, given by its last member, goes after the last child.
    auto* x = new SceneObject;
    auto* y = new SceneObject;
    x->AppendSibling(y);
    // Y is the tail of the list X, Y. AddChild has to go back to the head, so that X follows A2
    // and both get A as parent.
    f.a->AddChild(y);
    EXPECT_EQ(f.a2->nextSibling, x);
    EXPECT_EQ(x->nextSibling, y);
    EXPECT_EQ(x->parent, f.a);
    EXPECT_EQ(y->parent, f.a);

    // Null makes a new group node.
    f.c->AppendSibling(nullptr);
    ASSERT_NE(f.c->nextSibling, nullptr);
    EXPECT_EQ(f.c->nextSibling->GetType(), 0);
    EXPECT_EQ(f.c->nextSibling->parent, nullptr);
    // Deleted by hand because Forest deletes A, B and C but no further top-level siblings. The
    // node made under A2a below needs no such step; it goes with A.
    delete f.c->nextSibling;
    f.a2a->AddChild(nullptr);
    ASSERT_NE(f.a2a->firstChild, nullptr);
    EXPECT_EQ(f.a2a->firstChild->parent, f.a2a);
}

TEST_F(SceneObjectTest, SendToAllVisitsPreOrderAndSendToTypeFilters)
{
    Forest f;
    // The walk starts at A and also takes the siblings after it, which is why B and C appear
    // although they are not below A.
    EXPECT_TRUE(f.a->SendToAll(77, MessageArgs::None()));
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "A1", "A2", "A2a", "B", "C"}));

    // SendToType reaches lights anywhere, including the top level.
    auto* nested = new Light;
    auto* top = new Light;
    f.a2a->AddChild(nested);
    f.c->AppendSibling(top);
    Scene scene;
    // The handler registers a light with the scene it points to, so both pointers are set before
    // sending. The lights then appear in visiting order, the nested one first.
    nested->scene = &scene;
    top->scene = &scene;
    EXPECT_TRUE(f.a->SendToType(kObjectTypeLight, kMsgRegisterLight, MessageArgs::None()));
    ASSERT_EQ(scene.lights.Count(), 2u);
    EXPECT_EQ(scene.lights.At(0), nested);
    EXPECT_EQ(scene.lights.At(1), top);
    // The scene was declared after the forest and is destroyed before it. Clearing the pointers
    // keeps the lights' destructors from reaching a scene that is gone.
    nested->scene = nullptr;
    top->scene = nullptr;
    delete top;

    // A message that some handler refuses is reported as refused.
    journal.clear();
    // The create message without its slot and type words is refused by the objects, and the walk
    // must carry that false back to the caller.
    EXPECT_FALSE(f.a->SendToAll(kMsgCreateController, MessageArgs::None()));
}

TEST_F(SceneObjectTest, UpdateTreeTakesSiblingsLastToFirstAndParentsBeforeChildren)
{
    Forest f;
    f.a->position = Float3{1, 0, 0};
    f.a2->position = Float3{0, 2, 0};
    f.a2a->position = Float3{0, 0, 3};
    f.a->UpdateTree();
    // The top level runs C, B, A. Below A the last child A2 comes first, then its child A2a, then
    // A1. SendToAll visits siblings the other way round.
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A", "A2", "A2a", "A1"}));
    // A child combines its parent's new world.
    EXPECT_EQ(GetTranslation(f.a2a->world).x, 1.0f);
    EXPECT_EQ(GetTranslation(f.a2a->world).y, 2.0f);
    EXPECT_EQ(GetTranslation(f.a2a->world).z, 3.0f);
    EXPECT_EQ(f.a2a->bounds.worldCenter.z, 3.0f);
    // The squares are taken per component: the centre is (1, 2, 3), so y gives 2 * 2 = 4.
    EXPECT_EQ(f.a2a->bounds.worldCenterSquared.y, 4.0f);

    // Only dirty objects are recomputed.
    journal.clear();
    for (SceneObject* o :
         {static_cast<SceneObject*>(f.a), static_cast<SceneObject*>(f.a1), static_cast<SceneObject*>(f.a2),
          static_cast<SceneObject*>(f.a2a), static_cast<SceneObject*>(f.b), static_cast<SceneObject*>(f.c)}) {
        // FinishUpdate clears the flag of one object and does not walk the tree, so the loop names
        // all six.
        o->FinishUpdate();
    }
    EXPECT_EQ(f.a->dirty, 0);
    f.a2->dirty = 1;
    f.a->UpdateTree();
    // A2a is missing although its parent was recomputed: UpdateTree does not pass dirtiness down.
    // Code that moves an object has to mark the descendants too, or their world matrices stay old.
    EXPECT_EQ(journal, (std::vector<std::string>{"A2"}));
}

TEST_F(SceneObjectTest, AHundredThousandTopLevelSiblingsDoNotExhaustTheStack)
{
    constexpr int kCount = 100000;
    auto* first = new SceneObject;
    SceneObject* last = first;
    for (int i = 1; i < kCount; ++i) {
        auto* o = new SceneObject;
        // Both directions are linked by hand and must agree, because deleting an object repairs
        // its neighbours through them.
        last->nextSibling = o;
        o->prevSibling = last;
        last = o;
    }
    // A child under the very last sibling shows that the walks still descend after a long run
    // along one level.
    last->AddChild(nullptr);
    for (SceneObject* o = first; o != nullptr; o = o->nextSibling) {
        o->dirty = 0;
    }
    last->firstChild->dirty = 0;
    EXPECT_TRUE(first->SendToAll(kMsgMarkDirty, MessageArgs::None()));
    EXPECT_EQ(last->dirty, 1);
    EXPECT_EQ(last->firstChild->dirty, 1);
    last->position = Float3{5, 0, 0};
    first->UpdateTree();
    EXPECT_EQ(GetTranslation(last->firstChild->world).x, 5.0f);
    while (first != nullptr) {
        // The next pointer is read before the delete, since the object that holds it is gone
        // afterwards.
        SceneObject* following = first->nextSibling;
        delete first;
        first = following;
    }
}

TEST_F(SceneObjectTest, ControllersMarkTheObjectAndItsDescendantsDirty)
{
    Scene* scene = CreateScene("s");
    SceneObject* parent = scene->AddObject(0, "parent");
    // The flag makes the next object a child of the current one and serves a single AddObject
    // call: it is set again for the grandchild, while the sibling, added without it, lands beside
    // the parent.
    scene->addAsChild = 1;
    SceneObject* child = scene->AddObject(0, "child");
    scene->addAsChild = 1;
    SceneObject* grandchild = scene->AddObject(0, "grandchild");
    scene->current = parent;
    SceneObject* sibling = scene->AddObject(0, "sibling");
    for (SceneObject* o : {parent, child, grandchild, sibling}) {
        o->dirty = 0;
    }

    // Only an opacity controller: nothing becomes dirty.
    parent->HandleMessage(kMsgCreateController, Words().Int(kSlotOpacity).Int(3).Args());
    parent->HandleMessage(kMsgEvaluateControllers, MessageArgs::None());
    EXPECT_EQ(parent->dirty, 0);

    parent->HandleMessage(kMsgCreateController, Words().Int(kSlotPosition).Int(4).Args());
    // Time 5 lies halfway between the keys at 0 and 10, so the position from (0, 0, 0) to (10, 20,
    // 30) becomes (5, 10, 15).
    scene->localTime = 5;
    ASSERT_TRUE(parent->HandleMessage(
        kMsgLoadController,
        Words().Int(kSlotPosition).Append(VectorKeys({{{0, 0, 0, 0}}, {{10, 10, 20, 30}}})).Args()));

    // With animated at 0 the message must leave the object alone even though a position controller
    // with keys is installed.
    parent->animated = 0;
    parent->HandleMessage(kMsgEvaluateControllers, MessageArgs::None());
    EXPECT_EQ(parent->dirty, 0);

    parent->animated = 1;
    parent->HandleMessage(kMsgEvaluateControllers, MessageArgs::None());
    EXPECT_FLOAT_EQ(parent->position.x, 5.0f);
    EXPECT_FLOAT_EQ(parent->position.z, 15.0f);
    EXPECT_EQ(parent->dirty, 1);
    EXPECT_EQ(child->dirty, 1);
    EXPECT_EQ(grandchild->dirty, 1);
    EXPECT_EQ(sibling->dirty, 0);
}

TEST_F(SceneObjectTest, MotionStartsAtTheThresholdAndNeverStops)
{
    struct Case {
        Float3 velocity;
        Quat4 spin;
        bool moves;
    };
    // The threshold is 0.001 and belongs to the moving side: 0.0005 stays still, 0.001 starts. The
    // size counts, not the sign, as -0.002 shows. Spin is measured by its difference from the
    // identity, so 0.0316 in x moves and 0.0009 in z does not.
    const Case cases[] = {
        {{0.0005f, 0, 0}, {1, 0, 0, 0}, false}, {{0.001f, 0, 0}, {1, 0, 0, 0}, true},
        {{0, 0, -0.002f}, {1, 0, 0, 0}, true},  {{0, 0, 0}, {0.9995f, 0.0316f, 0, 0}, true},
        {{0, 0, 0}, {1, 0, 0, 0.0009f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.x + c.velocity.z + c.spin.x + c.spin.z);
        ResetScenes();
        Scene* scene = CreateScene("s");
        SceneObject* o = scene->AddObject(0, "o");
        o->velocity = c.velocity;
        o->spin = c.spin;
        scene->UpdateTick();
        EXPECT_EQ(o->moving, c.moves ? 1 : 0);
        EXPECT_EQ(o->motionChanged, 0);
        if (!c.moves) {
            EXPECT_EQ(o->position.x, 0.0f);
            // A new object starts dirty, so a second tick is needed to show that a still object is
            // not marked again.
            scene->UpdateTick();
            EXPECT_EQ(o->dirty, 0);
            continue;
        }
        EXPECT_FLOAT_EQ(o->position.z, c.velocity.z);
        // Stopping the motion does not clear `moving`: still dirty each tick.
        o->velocity = Float3{0, 0, 0};
        o->spin = Quat4{1, 0, 0, 0};
        // The previous tick used up motionChanged, so the message asks for another look at the now
        // zero motion. Even then moving stays 1.
        o->HandleMessage(kMsgMotionChanged, MessageArgs::None());
        scene->UpdateTick();
        EXPECT_EQ(o->moving, 1);
        // UpdateTree alone sets the flag again, because moving is still 1.
        o->dirty = 0;
        o->UpdateTree();
        EXPECT_EQ(o->dirty, 1);
    }
}

TEST_F(SceneObjectTest, ParticleLifeAndFade)
{
    // When removed is true the object no longer exists, so endAlpha and endPass are not read and
    // the zeros in those rows mean nothing.
    struct Case {
        const char* what;
        int32_t transient;
        int32_t lifeTicks;
        float fadeRate;
        float alpha;
        int ticks;
        bool removed;
        float endAlpha;
        int32_t endPass;
    };
    // The fade rate is added to alpha once per tick: 0.5 + 0.1 + 0.1 = 0.7 after two ticks, in the
    // blended pass 3. From 0.3 a rate of -0.5 gives -0.2: a plain object is held at 0, a transient
    // one is removed. 0.8 + 0.5 is held at 1. With a life of 0 the fade does not run at all.
    const Case cases[] = {
        {"life 3 ends at the third tick", 1, 3, 0.1f, 0.5f, 2, false, 0.7f, 3},
        {"third tick removes it", 1, 3, 0.1f, 0.5f, 3, true, 0, 0},
        {"fading below zero clamps a plain object", 0, 10, -0.5f, 0.3f, 1, false, 0.0f, 2},
        {"fading below zero removes a particle", 1, 10, -0.5f, 0.3f, 1, true, 0, 0},
        {"no life, no fade", 0, 0, -0.5f, 0.3f, 3, false, 0.3f, 2},
        {"fading above one clamps and returns to pass 2", 0, 10, 0.5f, 0.8f, 1, false, 1.0f, 2},
        {"a fade rate under the tolerance does nothing", 0, 10, 0.0009f, 0.5f, 1, false, 0.5f, 2},
        {"life ends a plain object too", 0, 1, 0, 1, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScenes();
        Scene* scene = CreateScene("s");
        // The extra root stays behind when the particle goes, so the checks can show that it left
        // both the name list and the sibling chain.
        scene->AddObject(0, "root");
        SceneObject* o = scene->AddObject(0, "particle");
        o->transient = c.transient;
        o->lifeTicks = c.lifeTicks;
        o->fadeRate = c.fadeRate;
        o->color.a = c.alpha;
        for (int i = 0; i < c.ticks; ++i) {
            scene->UpdateTick();
        }
        if (c.removed) {
            EXPECT_EQ(scene->objects.Count(), 1u);
            EXPECT_EQ(scene->root->nextSibling, nullptr);
            continue;
        }
        ASSERT_EQ(scene->objects.Count(), 2u);
        EXPECT_FLOAT_EQ(o->color.a, c.endAlpha);
        EXPECT_EQ(o->pass, c.endPass);
    }
}

TEST_F(SceneObjectTest, AParticleBornAfterTheSceneTimeIsRemovedWithItsChildren)
{
    Scene* scene = CreateScene("s");
    scene->AddObject(0, "root");
    SceneObject* particle = scene->AddObject(0, "particle");
    auto* child = new Recorder("child");
    // The child is not made by AddObject, so its scene pointer and its entry in the name list are
    // set by hand. Its destruction must take that entry out again, leaving the root alone in the
    // count.
    child->scene = scene;
    particle->AddChild(child);
    scene->objects.InsertSorted(child, child->GetName());
    particle->transient = 1;
    particle->birthTime = 10;
    scene->time = 9;
    scene->UpdateTick();
    // The child was destroyed with its parent, never updated.
    EXPECT_EQ(journal, (std::vector<std::string>{"~child"}));
    EXPECT_EQ(scene->objects.Count(), 1u);
}

TEST_F(SceneObjectTest, DestructionUnlinksAndDestroysChildrenLastToFirst)
{
    Scene* scene = CreateScene("s");
    SceneObject* parent = scene->AddObject(0, "parent");
    Recorder* kids[3] = {new Recorder("k0"), new Recorder("k1"), new Recorder("k2")};
    for (Recorder* k : kids) {
        k->scene = scene;
        parent->AddChild(k);
        scene->objects.InsertSorted(k, k->GetName());
    }
    // Removes the first child, so the parent's firstChild has to move on to k1. Four objects were
    // listed; three remain.
    scene->RemoveObject(kids[0]);
    EXPECT_EQ(parent->firstChild, kids[1]);
    EXPECT_EQ(kids[1]->prevSibling, nullptr);
    EXPECT_EQ(kids[1]->nextSibling, kids[2]);
    EXPECT_EQ(scene->objects.Count(), 3u);

    auto* k3 = new Recorder("k3");
    k3->scene = scene;
    parent->AddChild(k3);
    scene->objects.InsertSorted(k3, k3->GetName());
    scene->RemoveObject(kids[2]); // a middle child
    EXPECT_EQ(kids[1]->nextSibling, k3);
    EXPECT_EQ(k3->prevSibling, kids[1]);

    // Drops the entries of k0 and k2, so that the next comparison covers just the children
    // destroyed through their parent.
    journal.clear();
    scene->RemoveObject(parent);
    EXPECT_EQ(journal, (std::vector<std::string>{"~k3", "~k1"}));
    EXPECT_EQ(scene->objects.Count(), 0u);
    EXPECT_EQ(scene->root, nullptr);
}

TEST_F(SceneObjectTest, DestructionReachesEveryDescendantChildrenFirst)
{
    // A:(A1, A2:(A2a)): the object being deleted runs its own destructor
    // first; below it each child goes from the last to the first, and a
    // child's children go before it.
    Forest f;
    f.a2a->AddChild(new Recorder("A2a1"));
    SceneObject* b = f.b;
    // The subtree runs A2 before A1, and within A2 the deepest object A2a1 goes first, then A2a,
    // then A2 itself.
    delete f.a;
    f.a = nullptr;
    EXPECT_EQ(journal, (std::vector<std::string>{"~A", "~A2a1", "~A2a", "~A2", "~A1"}));
    EXPECT_EQ(b->prevSibling, nullptr);
    f.a = static_cast<Recorder*>(b); // the fixture deletes what is left
    f.b = nullptr;
}

// Runs `work` on a thread with a stack of `bytes`.
void RunOnSmallStack(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    // An ASSERT here returns from this helper but not from the test that called it, and it needs
    // the helper to return void.
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes. The
    // job stays valid for the thread because the join below comes before the caller's object can
    // go away.
    auto run = [](void* job) -> void* {
        (*static_cast<const std::function<void()>*>(job))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST_F(SceneObjectTest, ADeepTreeIsTornDownWithoutExhaustingASmallStack)
{
    // A chain 100,000 levels deep under a root with a sibling, in a scene,
    // each level holding a material reference. Destroyed through the scene
    // on a 256 KB stack, where one frame per level would overflow it.
    constexpr int kDepth = 100000;
    const int32_t held = CreateMaterial("held");
    Scene* scene = CreateScene("deep");
    char name[16];
    for (int i = 0; i < kDepth; ++i) {
        // Padding to six digits makes name order equal creation order. "n099999" takes 8 bytes
        // with its terminator.
        std::snprintf(name, sizeof name, "n%06d", i);
        scene->addAsChild = i > 0 ? 1 : 0;
        scene->AddObject(0, name)->SetMaterial(held);
    }
    // A Recorder linked in by hand, since AddObject is not used for it. It shows that deleting the
    // scene also reaches the siblings of the root.
    SceneObject* sibling = scene->root->nextSibling = new Recorder("top");
    sibling->prevSibling = scene->root;
    sibling->scene = scene;
    ASSERT_EQ(GetMaterial(held).userCount, kDepth);
    // 262,144 bytes for 100,000 levels is less than 3 bytes per level, so the teardown cannot
    // recurse.
    RunOnSmallStack(256 * 1024, [] { DeleteScene("deep"); });
    EXPECT_EQ(FindScene("deep"), nullptr);
    // The chain is made of plain objects that write no journal entries; the count falling from
    // 100,000 to 0 is the proof that every one of them released its reference.
    EXPECT_EQ(GetMaterial(held).userCount, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"~top"}));
}

TEST_F(SceneObjectTest, MaterialReferenceMovesAndIsReleased)
{
    const int32_t m0 = CreateMaterial("m0");
    GetMaterial(m0).userCount = 1; // held elsewhere, so m1 gets its own record
    const int32_t m1 = CreateMaterial("m1");
    ASSERT_NE(m0, m1);
    {
        SceneObject o;
        o.SetInt(kIntMaterial, static_cast<uint32_t>(m1));
        EXPECT_EQ(o.GetInt(kIntMaterial), m1);
        EXPECT_EQ(GetMaterial(m1).userCount, 1);
        // The old reference is released and the new one taken: m1 goes from 1 to 0, m0 from 1 to
        // 2. The end of the block then destroys the object and brings m0 back to 1.
        o.SetMaterial(m0);
        EXPECT_EQ(GetMaterial(m1).userCount, 0);
        EXPECT_EQ(GetMaterial(m0).userCount, 2);
    }
    EXPECT_EQ(GetMaterial(m0).userCount, 1);
}

} // namespace
