// The script commands, driven through compiled scripts: scenes, the object
// tree, messages and properties, transforms and search paths.
#include "script_fixture.h"

#include "kelscript/script_commands.h"
#include "rpk/rpk.h"

#include <cmath>
#include <vector>

namespace {

using F = ScriptBuilder;

// Searches the scene that script commands currently target, not the whole scene list, so the
// script under test must leave its own scene targeted. The result is null when no scene is
// targeted, and many tests below dereference it directly.
SceneObject* Named(const char* name)
{
    return targetScene != nullptr ? targetScene->FindObject(name) : nullptr;
}

// ---- scenes ----

TEST_F(ScriptTest, SceneWindowCommandsInEitherOrder)
{
    // Each row gives opcode and operand pairs, run in the order listed, then the window expected
    // afterwards. Operands are signed so that a negative length can be written as such.
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, int32_t>> ops;
        int32_t start, end;
    };
    // Opcode 5 sets the start, 6 the end, and 37 sets the end to the start plus a length at the
    // moment it runs. Nothing links them later: a length of 400 on a new scene gives end 0 + 400,
    // and a start of 1200 after it leaves the end at 400, before the start. The last row pins
    // wrap-around in 32 bits: 0x7FFFFFF0 + 0x20 = 0x80000010, a negative end.
    const Case cases[] = {
        {"length after start", {{5, 1200}, {37, 400}}, 1200, 1600},
        {"start after length keeps end", {{37, 400}, {5, 1200}}, 1200, 400},
        {"end then start", {{6, 900}, {5, 100}}, 100, 900},
        {"negative length", {{5, 1000}, {37, -200}}, 1000, 800},
        {"length wraps", {{5, 0x7FFFFFF0}, {37, 0x20}}, 0x7FFFFFF0, static_cast<int32_t>(0x80000010u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per row, so the scenes of the row before have to be
        // cleared here.
        ResetScenes();
        ScriptBuilder script;
        script.CreateScene(c.name);
        // The cast keeps the bit pattern: -200 goes into the script as 0xFFFFFF38, and 1000 plus
        // that word wraps to 800.
        for (const auto& [opcode, value] : c.ops) script.Op(opcode, {static_cast<uint32_t>(value)});
        ASSERT_EQ(0, Run(script.End()));
        const Scene* scene = FindScene(c.name);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.start, scene->start);
        EXPECT_EQ(c.end, scene->end);
    }
}

TEST_F(ScriptTest, SceneAmbientFromColourBytes)
{
    // The float nearest to 1/255, given by its bits so that the expected products below use
    // exactly this factor.
    const float k = std::bit_cast<float>(0x3B808081u);
    ScriptBuilder script;
    // Red is the lowest byte, then green, then blue: 0xAB00FF80 holds red 0x80 = 128, green 0xFF =
    // 255 and blue 0. The two scenes differ only in the top byte, so they must end up with equal
    // colours.
    script.CreateScene("lit").Op(38, {0xAB00FF80u}).CreateScene("dark").Op(38, {0x0000FF80u}).End();
    ASSERT_EQ(0, Run(script));
    for (const char* name : {"lit", "dark"}) { // the top byte is ignored
        SCOPED_TRACE(name);
        const Color4 ambient = FindScene(name)->ambient;
        // Exact comparison is intended: each channel is its byte times that factor, and another
        // way of scaling could differ in the last bit.
        EXPECT_EQ(128.0f * k, ambient.r);
        EXPECT_EQ(255.0f * k, ambient.g);
        EXPECT_EQ(0.0f, ambient.b);
        // Alpha is fixed at 1. Taken from the top byte it would be 171/255 for one scene and 0 for
        // the other.
        EXPECT_EQ(1.0f, ambient.a);
    }
    EXPECT_FLOAT_EQ(1.0f, FindScene("lit")->ambient.g);

    // Red 0, green 128, blue 255.
    ScriptBuilder second;
    // Here blue is full and red is zero, so an implementation that swaps red and blue fails even
    // if it passed the scenes above.
    second.CreateScene("blue").Op(38, {0x00FF8000u}).End();
    ASSERT_EQ(0, Run(second));
    const Color4 blue = FindScene("blue")->ambient;
    EXPECT_EQ(0.0f, blue.r);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, blue.g);
    EXPECT_FLOAT_EQ(1.0f, blue.b);
    EXPECT_EQ(1.0f, blue.a);
}

// An unknown name clears the target: the scene and object commands after it
// change nothing, until a known scene is selected again.
TEST_F(ScriptTest, SelectUnknownSceneSilencesLaterCommands)
{
    ScriptBuilder script;
    script.CreateScene("kept").AddObject(0, "root").Op(5, {10});
    // The failed lookup does not stop the script: Run still returns 0, and only the target goes
    // null.
    script.Op(7, {script.String("missing")});
    // Every command here would leave a trace on "kept" if it were still the target: start 999, a
    // white ambient, a second object, or a root moved to x = 3.
    script.Op(5, {999}).Op(37, {5}).Op(38, {0xFFFFFFu}).AddObject(0, "lost").Op(21, {F::F(3.0f)});
    // The data size serves as the offset of an empty payload, since it points just past the last
    // data byte. Either message would turn the root's visible from 1 to 0 if it arrived.
    script.Op(12, {kMsgHide, script.DataSize()}).Op(14, {kMsgHide, script.DataSize()});
    script.Op(10).Op(11);
    EXPECT_EQ(0, Run(script.End()));
    EXPECT_EQ(nullptr, targetScene);

    Scene* kept = FindScene("kept");
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(10, kept->start);
    EXPECT_EQ(0, kept->end);
    EXPECT_EQ(0.0f, kept->ambient.r);
    EXPECT_EQ(1u, kept->objects.Count());
    EXPECT_EQ(0.0f, kept->root->position.x);
    EXPECT_EQ(1, kept->root->visible);
    EXPECT_EQ(0, kept->addAsChild);

    // This second script works on the scenes the first one left behind, as Run does not reset
    // them. It also shows that a null target is not permanent.
    ScriptBuilder again;
    again.Op(7, {again.String("kept")}).Op(6, {50}).End();
    EXPECT_EQ(0, Run(again));
    EXPECT_EQ(kept, targetScene);
    EXPECT_EQ(50, kept->end);
}

// With no target scene, or a target without objects, every command that
// needs one does nothing.
TEST_F(ScriptTest, CommandsWithoutTargetOrCurrentDoNothing)
{
    ScriptBuilder script;
    // This is a well-formed request to create a position controller, so the message commands below
    // are ignored for want of an object and not because their data is bad.
    const uint32_t words = script.Words({kSlotPosition, 4});
    const uint32_t text = script.String("t");
    // Emits one batch of commands that is used twice in the same script: first with no target
    // scene, then with "empty" as the target but no object in it. The data offsets captured above
    // stay valid for both, as they belong to the same script.
    auto everything = [&](ScriptBuilder& s) {
        s.Op(5, {1}).Op(6, {2}).Op(37, {3}).Op(38, {0xFFFFFF}).Op(10).Op(11);
        s.Op(0, {1, words, 8, static_cast<uint32_t>(kMsgCreateController)});
        s.Op(12, {static_cast<uint32_t>(kMsgCreateController), words});
        s.Op(13, {0, static_cast<uint32_t>(kMsgCreateController), words});
        s.Op(14, {static_cast<uint32_t>(kMsgCreateController), words});
        s.Op(15, {0, 0xFF}).Op(16, {3000, F::F(1)}).Op(17, {3005, text}).Op(33, {3000, F::F(1)});
        s.Op(21, {F::F(1)}).Op(22, {F::F(1)}).Op(23, {F::F(1)}).Op(24, {F::F(2), 0, 0, 0});
        s.Op(25, {F::F(1), 0, 0}).Op(26, {F::F(2), 0, 0}).Op(36, {F::F(1), 0, 0, F::F(1)});
    };
    everything(script);
    script.CreateScene("empty");
    everything(script);
    EXPECT_EQ(0, Run(script.End()));

    // Counts the main list by hand, to show that the batch run without a target created no scene
    // of its own.
    ASSERT_EQ(1u, [] {
        uint32_t n = 0;
        for (Scene* s = mainScenes; s != nullptr; s = s->next) ++n;
        return n;
    }());
    const Scene* empty = FindScene("empty");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(nullptr, empty->root);
    EXPECT_EQ(0u, empty->objects.Count());
    // The window commands need only a scene, so in the second pass they do act: start 1, then end
    // 2 from opcode 6, which opcode 37 replaces with 1 + 3 = 4.
    EXPECT_EQ(1, empty->start);
    EXPECT_EQ(1 + 3, empty->end);
    // Opcode 10 needs a current object. Without one it must not leave the flag set, or the first
    // object added later would be treated as a child.
    EXPECT_EQ(0, empty->addAsChild);
}

// ---- the object tree ----

// root
//   a
//   b
//     c       (two descends, one child)
//   d         (descend into root goes to its last child, b)
// top         (ascend on the root stays there; a sibling at the top level)
TEST_F(ScriptTest, TreeBuiltInPreOrder)
{
    ScriptBuilder script;
    script.CreateScene("tree").AddObject(0, "root");
    // On an object without children, opcode 10 only sets addAsChild. The next add uses the flag
    // up, so "a" becomes a child of root, and "b", added with the flag clear, goes in beside "a".
    script.Op(10).AddObject(0, "a").AddObject(0, "b");
    // The second descend finds the flag already set and changes nothing, so "c" is still a direct
    // child of "b".
    script.Op(10).Op(10).AddObject(0, "c");
    script.Op(11).Op(11).Op(11).Op(11); // c -> b -> root, then the root stays
    script.Op(10).AddObject(0, "d");    // root has children: current = b, d its sibling
    script.Op(11).Op(11).AddObject(0, "top");
    ASSERT_EQ(0, Run(script.End()));

    SceneObject* root = Named("root");
    SceneObject *a = Named("a"), *b = Named("b"), *c = Named("c"), *d = Named("d"), *top = Named("top");
    ASSERT_TRUE(root && a && b && c && d && top);
    // The scene's root remains the first object added, although "top" now stands beside it without
    // a parent.
    EXPECT_EQ(root, targetScene->root);
    EXPECT_EQ(top, targetScene->current);
    EXPECT_EQ(a, root->firstChild);
    EXPECT_EQ(b, a->nextSibling);
    EXPECT_EQ(d, b->nextSibling);
    EXPECT_EQ(nullptr, d->nextSibling);
    EXPECT_EQ(root, d->parent);
    EXPECT_EQ(c, b->firstChild);
    EXPECT_EQ(nullptr, c->nextSibling);
    EXPECT_EQ(b, c->parent);
    EXPECT_EQ(nullptr, a->firstChild);
    EXPECT_EQ(top, root->nextSibling);
    EXPECT_EQ(nullptr, top->parent);
    EXPECT_EQ(0, targetScene->addAsChild);
    EXPECT_EQ(6u, targetScene->objects.Count());
}

TEST_F(ScriptTest, FirstCameraIsTheScenesCamera)
{
    // Type 2 makes a camera and type 0 a group. The second camera is created in full but does not
    // take the place of the first as the scene's camera.
    ScriptBuilder script;
    script.CreateScene("cams").AddObject(0, "root").AddObject(2, "one").AddObject(2, "two").End();
    ASSERT_EQ(0, Run(script));
    EXPECT_EQ(Named("one"), static_cast<SceneObject*>(targetScene->camera));
    EXPECT_EQ(kObjectTypeCamera, Named("two")->GetType());
}

TEST_F(ScriptTest, UnknownObjectTypeIsFatal)
{
    ScriptBuilder script;
    script.CreateScene("s").AddObject(9, "odd").End();
    // The fatal error ends the process through the fixture's shell, so the script has to run in a
    // death test's child process. The text is matched against its standard error.
    EXPECT_EXIT(Run(script), ::testing::ExitedWithCode(1), "CreateObject: undefined object type");
}

// ---- messages and properties ----

TEST_F(ScriptTest, MessagesReachTheirObjects)
{
    // The cameras sit at different depths: "cam" is under root, while "cam2" is a sibling of root
    // at the top level, because opcode 11 went back to root before it was added. "cam2" is added
    // last and is therefore the current object.
    ScriptBuilder script;
    script.CreateScene("m").AddObject(0, "root").Op(10).AddObject(2, "cam").AddObject(0, "group");
    script.Op(11).AddObject(2, "cam2");
    const uint32_t none = script.DataSize();
    // Appends one message to a copy of the base script and rebuilds the tree from nothing, so an
    // object hidden by one call is visible again for the next. The lambda returns void because
    // ASSERT_EQ needs that, and a failure leaves only the lambda.
    auto run = [&](uint16_t opcode, std::initializer_list<uint32_t> words) {
        ScriptBuilder s = script;
        s.Op(opcode, words).End();
        ResetScenes();
        ASSERT_EQ(0, Run(s));
    };
    auto visible = [] {
        std::vector<int32_t> v;
        for (const char* n : {"root", "cam", "group", "cam2"}) v.push_back(Named(n)->visible);
        return v;
    };
    // Opcode 12 sends to the current object alone, 14 to every object of the scene at whatever
    // depth, and 13 to the objects of the type given as its first word.
    run(12, {kMsgHide, none}); // current is cam2
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 0}), visible());
    run(14, {kMsgHide, none});
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), visible());
    run(13, {kObjectTypeCamera, kMsgHide, none});
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}), visible());
    run(13, {0xFFFF0000u | kObjectTypeGroup, 0xFFFF0000u | kMsgHide, none}); // only the low 16 bits count
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 1}), visible());
}

// Opcode 0 sends one message per record, at D + offset + i * stride: with
// offset 16 and stride 8, at D + 16, D + 24 and D + 32. The records around
// them would put an opacity controller in place.
TEST_F(ScriptTest, RecordArraySendsOneMessagePerRecord)
{
    ScriptBuilder base;
    // Four words fill bytes 0 to 15 and the three wanted records fill bytes 16 to 39. An ignored
    // offset would read the opacity record at 0, and one record too many the one at 40; either
    // would show as an opacity controller.
    ASSERT_EQ(0u, base.Words({kSlotOpacity, 3, kSlotOpacity, 3}));
    ASSERT_EQ(16u, base.Words({kSlotPosition, 4, kSlotRotation, 5, kSlotScale, 10}));
    base.Words({kSlotOpacity, 3});
    base.CreateScene("keys").AddObject(0, "o");
    ScriptBuilder script = base;
    script.Op(0, {3, 16, 8, static_cast<uint32_t>(kMsgCreateController)}).End();
    ASSERT_EQ(0, Run(script));
    const SceneObject* o = Named("o");
    ASSERT_NE(nullptr, o->positionController);
    ASSERT_NE(nullptr, o->rotationController);
    ASSERT_NE(nullptr, o->scaleController);
    EXPECT_EQ(4, o->positionController->GetControllerType());
    EXPECT_EQ(5, o->rotationController->GetControllerType());
    EXPECT_EQ(10, o->scaleController->GetControllerType());
    EXPECT_EQ(nullptr, o->opacityController);
    EXPECT_EQ(2, o->pass);

    // A count of 0 or less sends nothing.
    ScriptBuilder none = base;
    // The offset 0 points at an opacity record, so even one message sent by mistake would show.
    none.Op(0, {0, 0, 8, static_cast<uint32_t>(kMsgCreateController)});
    // The count must be compared as signed: read as unsigned, -2 would be 4294967294 records.
    none.Op(0, {static_cast<uint32_t>(-2), 0, 8, static_cast<uint32_t>(kMsgCreateController)}).End();
    ResetScenes();
    ASSERT_EQ(0, Run(none));
    EXPECT_EQ(nullptr, Named("o")->opacityController);
}

// Keys go in through message 2001 and come out at the next update.
TEST_F(ScriptTest, ControllerKeysLoadedFromScript)
{
    ScriptBuilder script;
    script.CreateScene("anim").AddObject(0, "o");
    const uint32_t create = script.Words({kSlotPosition, 4});
    // The words are the slot, the number of keys, then the single key: 0 followed by its x, y and
    // z. The slot's controller has to exist before it can take keys, hence the create message goes
    // first.
    const uint32_t load = script.Words({kSlotPosition, 1, 0, F::F(1.5f), F::F(-2.0f), F::F(8.0f)});
    script.Op(12, {static_cast<uint32_t>(kMsgCreateController), create});
    script.Op(12, {static_cast<uint32_t>(kMsgLoadController), load}).End();
    ASSERT_EQ(0, Run(script));
    ASSERT_NE(nullptr, Named("o")->positionController);
    EXPECT_EQ(1, Named("o")->positionController->GetKeyCount());
    // Loading the keys is separate from applying them: the position is read only after this tick
    // has evaluated the controller.
    targetScene->UpdateTick();
    const Float3 p = Named("o")->position;
    EXPECT_EQ(1.5f, p.x);
    EXPECT_EQ(-2.0f, p.y);
    EXPECT_EQ(8.0f, p.z);
}

TEST_F(ScriptTest, PropertySettersReachTheCurrentObject)
{
    ScriptBuilder script;
    script.CreateScene("p").AddObject(0, "lamp");
    // Unlike the scene's ambient, this colour uses its top byte: 0x80FF0000 gives alpha 128/255,
    // blue 1, and red and green 0.
    script.Op(15, {kIntColor, 0x80FF0000u});
    // Setters act on the object added last, so the order of the chain decides which object gets
    // each value. Opcode 17 takes the offset of its text in the script's data, not the text
    // itself.
    script.AddObject(2, "cam").Op(16, {kCameraFovY, F::F(0.25f)}).Op(17, {kCameraTargetName, script.String("lamp")});
    script.AddObject(2, "cam2").Op(33, {kCameraFovY, F::F(0.25f)}).End();
    ASSERT_EQ(0, Run(script));
    const Color4 color = Named("lamp")->color;
    EXPECT_EQ(0.0f, color.r);
    EXPECT_EQ(0.0f, color.g);
    EXPECT_FLOAT_EQ(1.0f, color.b);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, color.a);
    // Opcodes 16 and 33 do the same.
    EXPECT_EQ(0.25f, static_cast<Camera*>(Named("cam"))->fovY);
    EXPECT_EQ(0.25f, static_cast<Camera*>(Named("cam2"))->fovY);
    EXPECT_EQ("lamp", static_cast<Camera*>(Named("cam"))->targetName);
}

// ---- transforms ----

TEST_F(ScriptTest, MoveObjectThreeTimes)
{
    ScriptBuilder script;
    script.CreateScene("move").AddObject(0, "o");
    // Opcode 25 adds to the position and does not replace it: 3 * 16 = 48 and 3 * -0.5 = -1.5.
    // These sums are exact in binary, so exact comparison is fine.
    for (int i = 0; i < 3; ++i) script.Op(25, {F::F(16), 0, F::F(-0.5f)});
    ASSERT_EQ(0, Run(script.End()));
    const Float3 p = Named("o")->position;
    EXPECT_EQ(48.0f, p.x);
    EXPECT_EQ(0.0f, p.y);
    EXPECT_EQ(-1.5f, p.z);
}

// Each transform writes its field and marks the object and every
// descendant dirty; the object's siblings are left alone.
TEST_F(ScriptTest, TransformsMarkDescendantsDirty)
{
    // Rows list the whole expected transform and not just the field the opcode writes, so a stray
    // write to another field fails too.
    struct Case {
        uint16_t opcode;
        std::vector<uint32_t> words;
        Float3 position, scale;
        Quat4 rotation;
    };
    const Quat4 one = Quat4::Identity();
    // 1.25 radians about +Z from the identity: (cos 0.625, 0, 0, sin 0.625).
    const Quat4 turned{0.81096312f, 0, 0, 0.58509727f};
    // Every row starts from position 0, scale 1 and the identity rotation. Opcode 24 takes w, x,
    // y, z as they are; opcode 36 takes an angle and then an axis. The last row leaves the
    // rotation unchanged, yet the checks below still expect the objects to be marked dirty.
    const Case cases[] = {
        {21, {F::F(2)}, {2, 0, 0}, {1, 1, 1}, one},
        {22, {F::F(3)}, {0, 3, 0}, {1, 1, 1}, one},
        {23, {F::F(4)}, {0, 0, 4}, {1, 1, 1}, one},
        {25, {F::F(1), F::F(2), F::F(3)}, {1, 2, 3}, {1, 1, 1}, one},
        {26, {F::F(2), F::F(3), F::F(4)}, {0, 0, 0}, {2, 3, 4}, one},
        {24, {F::F(2), F::F(0), F::F(1), F::F(0)}, {0, 0, 0}, {1, 1, 1}, {2, 0, 1, 0}}, // not normalised
        {36, {F::F(1.25f), 0, 0, F::F(2)}, {0, 0, 0}, {1, 1, 1}, turned},               // the axis is normalised
        {36, {F::F(0.0005f), F::F(1), 0, 0}, {0, 0, 0}, {1, 1, 1}, one},                // below the tolerance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        ResetScenes();
        // top: a -> b -> c, and d after a at the top level; current ends at a.
        ScriptBuilder build;
        build.CreateScene("t").AddObject(0, "a").Op(10).AddObject(0, "b").Op(10).AddObject(0, "c");
        build.Op(11).Op(11).AddObject(0, "d");
        ASSERT_EQ(0, Run(build.End()));
        // Clears the flags left from building the tree, so that a 1 afterwards can come only from
        // the opcode under test.
        for (const char* n : {"a", "b", "c", "d"}) Named(n)->dirty = 0;
        // Building left "d" as the current object. The tested opcode must start at "a", the one
        // with descendants.
        targetScene->SetCurrentObject(Named("a"));

        ScriptBuilder op;
        // The number of words picks the call. A new row needs one, three or at least four words,
        // because the default branch reads four and would run past the end of a two-word row.
        switch (c.words.size()) {
        case 1:
            op.Op(c.opcode, {c.words[0]});
            break;
        case 3:
            op.Op(c.opcode, {c.words[0], c.words[1], c.words[2]});
            break;
        default:
            op.Op(c.opcode, {c.words[0], c.words[1], c.words[2], c.words[3]});
            break;
        }
        ASSERT_EQ(0, Run(op.End()));
        const SceneObject* a = Named("a");
        EXPECT_EQ(c.position.x, a->position.x);
        EXPECT_EQ(c.position.y, a->position.y);
        EXPECT_EQ(c.position.z, a->position.z);
        EXPECT_EQ(c.scale.x, a->scale.x);
        EXPECT_EQ(c.scale.y, a->scale.y);
        EXPECT_EQ(c.scale.z, a->scale.z);
        // The turned rotation comes from a sine and a cosine, so it may be a few last-place units
        // off. The sign matters, though: the negated quaternion is the same rotation but would
        // fail here.
        EXPECT_FLOAT_EQ(c.rotation.w, a->rotation.w);
        EXPECT_FLOAT_EQ(c.rotation.x, a->rotation.x);
        EXPECT_FLOAT_EQ(c.rotation.y, a->rotation.y);
        EXPECT_FLOAT_EQ(c.rotation.z, a->rotation.z);
        EXPECT_EQ(1, a->dirty);
        EXPECT_EQ(1, Named("b")->dirty);
        EXPECT_EQ(1, Named("c")->dirty);
        EXPECT_EQ(0, Named("d")->dirty);
    }
}

// ---- search paths ----

TEST_F(ScriptTest, SearchPathsFromScripts)
{
    ScriptBuilder inner;
    inner.CreateScene("inner").End();
    // The file lies only in the subfolder, and the current folder is its parent, so the bare name
    // cannot be opened until the search path is added.
    PutFile(dir.Path("sub/inner.TSB"), inner.Build());

    ScriptBuilder add;
    add.Op(39, {add.String("sub/")}).End();
    ASSERT_EQ(0, Run(add, "add.TSB"));
    // Calls RunScript directly, because the fixture's Run would write a file into the current
    // folder and the search path would go untested. It also shows that a path added by a script
    // outlives that script.
    EXPECT_EQ(0, RunScript("inner.TSB"));
    EXPECT_NE(nullptr, FindScene("inner"));

    ScriptBuilder drop;
    drop.Op(40, {drop.String("sub/")}).End();
    ASSERT_EQ(0, Run(drop, "drop.TSB"));
    EXPECT_EQ(0, ::FreeSearchPath("sub/")); // no count left
    // With the path gone the same name fails again. A missing script is fatal, hence the child
    // process.
    EXPECT_EXIT(RunScript("inner.TSB"), ::testing::ExitedWithCode(1), "Error opening script file inner\\.TSB");
}

} // namespace
