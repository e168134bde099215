// ParticleEmitter: the generator, emission counts and times, where particles
// start and how they move, their life and fade, names, and the controller
// slots. Everything runs without GL: the emitting surface stays hidden.
#include "engine_test_support.h"
#include "kel/animation/controller_factory.h"
#include "kel/geometry/indexed_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// A shell whose clock runs or stands still.
class ClockShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::exit(1);
    }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return 0; }
    int32_t IsClockRunning() const override { return running; }
    int32_t running = 1;
};

class EmitterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetMeshes();
        ResetSharedRandom();
        SetEngineShell(&shell_);
        // The emitting surface: one triangle, (0,0,0) (1,0,0) (0,1,0),
        // counter-clockwise seen from +z, without stored face normals.
        surface_ = CreateMesh(1, "surface");
        MeshGeometry& g = static_cast<IndexedMesh&>(GetMesh(surface_)).geometry;
        g.vertices.At(0) = Float3{0, 0, 0};
        g.vertices.At(1) = Float3{1, 0, 0};
        g.vertices.At(2) = Float3{0, 1, 0};
        g.faces.At(0) = MeshTriangle{{{0, 0}, {1, 1}, {2, 2}}};

        scene_ = CreateScene("s");
        scene_->AddObject(kObjectTypeGroup, "root");
        emitter_ = static_cast<ParticleEmitter*>(scene_->AddObject(kObjectTypeEmitter, "e"));
        emitter_->SetString(kMeshObjectMeshName, "surface");
        // After the emitter took its surface: a mesh without users would be
        // taken over by the next new name. The emitter finds its particle
        // mesh when it is named.
        CreateMesh(0, "spark");
        emitter_->SetString(kEmitterParticleMesh, "spark");
        emitter_->world = Matrix44::Identity();
    }
    void TearDown() override
    {
        ResetScenes();
        ResetMeshes();
        SetEngineShell(nullptr);
        EngineTest::TearDown();
    }

    // The particles (the transient objects of the top level), in the order
    // they were made.
    std::vector<SceneObject*> Particles() const
    {
        std::vector<SceneObject*> found;
        for (SceneObject* o = scene_->root; o != nullptr; o = o->nextSibling) {
            if (o->transient != 0) {
                found.push_back(o);
            }
        }
        return found;
    }
    int EmitAt(int32_t localTime)
    {
        const size_t before = Particles().size();
        scene_->localTime = localTime;
        emitter_->Emit();
        return static_cast<int>(Particles().size() - before);
    }

    ClockShell shell_;
    int32_t surface_ = -1;
    Scene* scene_ = nullptr;
    ParticleEmitter* emitter_ = nullptr;
};

TEST_F(EmitterTest, TheGeneratorStartsWithTheSequenceOfTheStandardsExample)
{
    // next = next * 1103515245 + 12345 from 1; value = next / 65536 % 32768.
    // The first: 1103527590 / 65536 = 16838.
    StandardRandom random;
    const int32_t expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086, 2749, 12767};
    for (int32_t value : expected) {
        EXPECT_EQ(random.Next(), value);
    }
    // The shared one starts there too, and goes back there.
    EXPECT_EQ(SharedRandom().Next(), 16838);
    ResetSharedRandom();
    EXPECT_EQ(SharedRandom().Next(), 16838);
    // Every value stays in 0..32767 far into the sequence.
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = random.Next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, StandardRandom::kMax);
    }
}

TEST_F(EmitterTest, RandomSignedAndTheEmissionCount)
{
    EXPECT_DOUBLE_EQ(RandomSigned(0, 2.0), -2.0);
    EXPECT_LT(RandomSigned(StandardRandom::kMax, 1.0), 1.0);
    EXPECT_GT(RandomSigned(StandardRandom::kMax, 1.0), 0.9999);
    // 16838 * 2/32767 - 1 = 0.02774...
    EXPECT_NEAR(RandomSigned(16838, 1.0), 0.0277413, 1e-6);

    struct Case {
        float base, spread;
        int32_t r;
        int32_t n;
    };
    const Case cases[] = {
        {1, 0, 0, 1},
        {1, 0, StandardRandom::kMax, 1},
        {0.5f, 0, StandardRandom::kMax, 0},
        {2, 1, 0, 2},
        {2, 1, StandardRandom::kMax, 3}, // 3.9999999981, never 4
        {2, 1, 16384, 3},
        {-3, 0, 0, -3},
        {1e30f, 0, 0, std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.spread) + " r=" + std::to_string(c.r));
        EXPECT_EQ(EmissionCount(c.base, c.spread, c.r), c.n);
    }
}

TEST_F(EmitterTest, ParticlesPerEmission)
{
    struct Case {
        float base, spread;
        std::set<int> allowed;
    };
    const Case cases[] = {
        {1, 0, {1}},
        {0.5f, 0, {0}},
        {2, 1, {2, 3}},
        {0, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.spread));
        emitter_->SetFloat(kEmitterCount, c.base);
        emitter_->SetFloat(kEmitterCountSpread, c.spread);
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            seen.insert(EmitAt(0));
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(EmitterTest, EmitsOnlyOnMultiplesOfTheIntervalWhileTheClockRuns)
{
    struct Case {
        int32_t interval;
        int32_t localTime;
        bool emits;
    };
    const Case cases[] = {
        {5, 0, true},
        {5, 5, true},
        {5, 10, true},
        {5, 3, false},
        {5, -5, true},
        {5, -3, false},
        {1, 7, true},
        {0, 0, false},
        {-5, 10, true},
        {-5, 11, false},
        {-1, std::numeric_limits<int32_t>::min(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " at " + std::to_string(c.localTime));
        emitter_->SetInt(kEmitterInterval, static_cast<uint32_t>(c.interval));
        EXPECT_EQ(EmitAt(c.localTime), c.emits ? 1 : 0);
    }
    emitter_->SetInt(kEmitterInterval, 1);
    shell_.running = 0;
    EXPECT_EQ(EmitAt(0), 0);
    shell_.running = 1;
    EXPECT_EQ(EmitAt(0), 1);
}

TEST_F(EmitterTest, WhatEmitsNothing)
{
    struct Case {
        const char* what;
        void (*breakIt)(ParticleEmitter&);
    };
    const Case cases[] = {
        {"no particle mesh", [](ParticleEmitter& e) { e.SetString(kEmitterParticleMesh, nullptr); }},
        {"a surface without geometry", [](ParticleEmitter& e) { e.SetString(kMeshObjectMeshName, "spark"); }},
        {"a surface without triangles",
         [](ParticleEmitter& e) {
             CreateMesh(1, "empty");
             e.SetString(kMeshObjectMeshName, "empty");
         }},
        {"not emitting", [](ParticleEmitter& e) { e.SetInt(kEmitterEmitting, 0); }},
        {"hidden", [](ParticleEmitter& e) { e.HandleMessage(kMsgHide, MessageArgs::None()); }},
        {"no mesh", [](ParticleEmitter& e) { e.mesh = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        emitter_->Draw();
        ASSERT_EQ(Particles().size(), 1u) << "the emitter as set up emits";
        c.breakIt(*emitter_);
        emitter_->Draw();
        EXPECT_EQ(Particles().size(), 1u);
    }
}

// The first emission from the fresh generator, worked by hand. Draws: 16838
// the count (spread 0: one particle), 5758 the face (of one), 10113 and
// 17515 the corner weights, 31051 the speed, 5627 23010 7419 the jitter (0),
// 16212 4086 2749 the spin axis, 12767 the spin angle.
TEST_F(EmitterTest, WhereTheFirstParticleStartsAndHowItMoves)
{
    // The emitter at (10, 0, 0), turned 90 degrees about x: (x, y, z) goes
    // to (x, -z, y).
    const float h = std::sqrt(0.5f);
    emitter_->world = ComposeTRS(Float3{10, 0, 0}, Float3{1, 1, 1}, Quat4{h, h, 0, 0});
    scene_->time = 77;
    ASSERT_EQ(EmitAt(0), 1);
    SceneObject* p = Particles()[0];

    // w1 = 10113 * 2/32767 / 6 - 1/6 + 0.33 = 0.266211, w2 (17515) = 0.341511,
    // w3 = 0.392278; p = w2 * (1,0,0) + w3 * (0,1,0) = (0.341511, 0.392278, 0),
    // turned to (0.341511, 0, 0.392278) and moved by 10 along x.
    EXPECT_NEAR(p->position.x, 10.341511f, 1e-5);
    EXPECT_NEAR(p->position.y, 0.0f, 1e-5);
    EXPECT_NEAR(p->position.z, 0.392278f, 1e-5);
    // The normal (1,0,0) x (-1,1,0) = (0,0,1) times 0.5 + (31051 * 2/32767 *
    // 0.1 - 0.1 = 0.0895260), turned to (0, -0.589526, 0).
    EXPECT_NEAR(p->velocity.x, 0.0f, 1e-6);
    EXPECT_NEAR(p->velocity.y, -0.589526f, 1e-6);
    EXPECT_NEAR(p->velocity.z, 0.0f, 1e-6);
    // Axis (-0.010468, -0.750603, -0.832209) / 1.120755, angle 12767 * 2/32767 *
    // 0.05 - 0.05 = -0.011037: w = cos(-0.0055185), (x, y, z) = axis * sin.
    EXPECT_NEAR(p->spin.w, 0.9999848f, 1e-6);
    EXPECT_NEAR(p->spin.x, 0.0000515f, 1e-6);
    EXPECT_NEAR(p->spin.y, 0.0036959f, 1e-6);
    EXPECT_NEAR(p->spin.z, 0.0040977f, 1e-6);
    EXPECT_EQ(SharedRandom().Next(), 9084) << "the next value after the twelve drawn";

    // A real scene object: a top-level mesh object after the root.
    EXPECT_EQ(p->GetType(), kObjectTypeMesh);
    EXPECT_EQ(static_cast<MeshObject*>(p)->meshName, "spark");
    EXPECT_EQ(p->parent, nullptr);
    EXPECT_EQ(scene_->FindObject("1"), p);
    EXPECT_EQ(p->transient, 1);
    EXPECT_EQ(p->lifeTicks, 1500);
    EXPECT_EQ(p->birthTime, 77);
    EXPECT_FLOAT_EQ(p->fadeRate, -0.003f);
    EXPECT_EQ(p->pass, 2);
    EXPECT_EQ(p->dirty, 1);
    EXPECT_EQ(p->motionChanged, 1);

    // Its first tick moves it by its velocity.
    scene_->UpdateTick();
    EXPECT_EQ(p->moving, 1);
    EXPECT_NEAR(p->position.y, -0.589526f, 1e-5);
}

TEST_F(EmitterTest, TheEmittersAbsoluteVelocityCarriesItsParticles)
{
    // Speed 0, no spread: a particle moves with the emitter's parent and the
    // emitter alone. The emitter hangs under a group; both velocities were
    // just set (the tree update would take the changes as looked at).
    ResetScenes();
    scene_ = CreateScene("moving");
    SceneObject* carrier = scene_->AddObject(kObjectTypeGroup, "carrier");
    scene_->addAsChild = 1;
    emitter_ = static_cast<ParticleEmitter*>(scene_->AddObject(kObjectTypeEmitter, "e"));
    emitter_->SetString(kMeshObjectMeshName, "surface");
    emitter_->SetString(kEmitterParticleMesh, "spark");
    emitter_->SetFloat(kEmitterSpeed, 0);
    emitter_->SetFloat(kEmitterSpeedSpread, 0);
    carrier->SetVelocity(Float3{1, 0, 0});
    emitter_->velocity = Float3{0, 2, 0};
    ASSERT_EQ(emitter_->motionChanged, 1) << "SetVelocity on the parent told the child";
    ASSERT_EQ(EmitAt(0), 1);
    const SceneObject* p = Particles()[0];
    EXPECT_FLOAT_EQ(p->velocity.x, 1);
    EXPECT_FLOAT_EQ(p->velocity.y, 2);
    EXPECT_FLOAT_EQ(p->velocity.z, 0);
    // Both caches are filled; they stay until a velocity is set again.
    EXPECT_EQ(emitter_->motionChanged, 0);
    EXPECT_EQ(carrier->motionChanged, 0);
    carrier->velocity = Float3{5, 0, 0};
    EXPECT_FLOAT_EQ(emitter_->AbsoluteVelocity().x, 1);
    carrier->SetVelocity(Float3{5, 0, 0});
    EXPECT_FLOAT_EQ(emitter_->AbsoluteVelocity().x, 5);
    EXPECT_FLOAT_EQ(emitter_->AbsoluteVelocity().y, 2);

    // A spin is a change of motion too; a top-level object's is its own.
    SceneObject lone;
    lone.velocity = Float3{0, 0, 3};
    EXPECT_FLOAT_EQ(lone.AbsoluteVelocity().z, 3);
    lone.SetSpin(FromAxisAngle(0.5f, Float3{0, 0, 1}));
    EXPECT_EQ(lone.motionChanged, 1);
    EXPECT_FLOAT_EQ(lone.spin.w, std::cos(0.25f));
}

TEST_F(EmitterTest, ParticlesFadeIntoTheTransparentPassAndAreRemoved)
{
    struct Case {
        const char* what;
        int32_t life;
        float fade, fadeExtra;
        std::vector<float> alphas; // after each tick; the next tick removes it
    };
    const Case cases[] = {
        {"life ends first", 3, -0.25f, 0, {0.75f, 0.5f}},
        {"fade ends first", 1500, -0.5f, -0.1f, {0.4f}},
        {"the extra fade is added", 1500, -0.25f, -0.25f, {0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        emitter_->SetInt(kEmitterLife, static_cast<uint32_t>(c.life));
        emitter_->SetFloat(kEmitterFade, c.fade);
        emitter_->SetFloat(kEmitterFadeExtra, c.fadeExtra);
        ASSERT_EQ(EmitAt(0), 1);
        SceneObject* p = Particles()[0];
        EXPECT_FLOAT_EQ(p->color.a, 1.0f);
        for (float alpha : c.alphas) {
            scene_->UpdateTick();
            ASSERT_EQ(Particles().size(), 1u);
            EXPECT_FLOAT_EQ(p->color.a, alpha);
            EXPECT_EQ(p->pass, 3);
        }
        scene_->UpdateTick();
        EXPECT_TRUE(Particles().empty());
        EXPECT_EQ(scene_->objects.Count(), 2u) << "root and emitter";
    }
}

TEST_F(EmitterTest, AClockThatGoesBackRemovesTheParticlesBornLater)
{
    scene_->time = 100;
    ASSERT_EQ(EmitAt(0), 1);
    scene_->time = 50;
    ASSERT_EQ(EmitAt(0), 1);
    scene_->time = 60;
    scene_->UpdateTick();
    ASSERT_EQ(Particles().size(), 1u);
    EXPECT_EQ(Particles()[0]->birthTime, 50);
}

TEST_F(EmitterTest, ParticleNamesCountUpInHexadecimalAndSkipTakenNames)
{
    scene_->AddObject(kObjectTypeGroup, "2");
    scene_->SetCurrentObject(scene_->root);
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) {
        EmitAt(0);
    }
    for (const SceneObject* p : Particles()) {
        names.push_back(p->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C"}));
}

TEST_F(EmitterTest, ParticlesJoinTheTopLevelAndLeaveTheScriptsCursorAlone)
{
    scene_->addAsChild = 1;
    SceneObject* cursor = scene_->current;
    ASSERT_EQ(EmitAt(0), 1);
    EXPECT_EQ(scene_->root->firstChild, nullptr);
    EXPECT_EQ(Particles()[0]->parent, nullptr);
    EXPECT_EQ(Particles()[0]->nextSibling, nullptr) << "the last of the top level";
    EXPECT_EQ(scene_->addAsChild, 1) << "left for the script's next object";
    EXPECT_EQ(scene_->current, cursor) << "the script's cursor stays where it was";
}

// The particle mesh is found when it is named, on the thread that runs the
// scripts, and the emitter holds a user of it: the drawing thread, which
// emits, never searches or fills the mesh table, and a later mesh never
// takes the particle mesh's slot over.
TEST_F(EmitterTest, TheParticleMeshIsFoundWhenNamedAndHeldByTheEmitter)
{
    const int32_t spark = FindMesh("spark");
    ASSERT_EQ(emitter_->particleMesh, spark);
    EXPECT_EQ(GetMesh(spark).userCount, 1) << "the emitter's own user";
    EXPECT_NE(CreateMesh(1, "later"), spark) << "a held mesh is not taken over";
    ASSERT_EQ(EmitAt(0), 1);
    EXPECT_EQ(static_cast<MeshObject*>(Particles()[0])->mesh, spark);
    EXPECT_EQ(GetMesh(spark).userCount, 2);
    // Another name moves the emitter's user; no name gives it up.
    CreateMesh(0, "ember");
    emitter_->SetString(kEmitterParticleMesh, "ember");
    EXPECT_EQ(GetMesh(spark).userCount, 1) << "the particle's own";
    EXPECT_EQ(GetMesh(FindMesh("ember")).userCount, 1);
    emitter_->SetString(kEmitterParticleMesh, nullptr);
    EXPECT_EQ(emitter_->particleMesh, -1);
    EXPECT_EQ(GetMesh(FindMesh("ember")).userCount, 0);
    EXPECT_EQ(EmitAt(0), 0) << "no particle mesh, no particles";
}

TEST_F(EmitterTest, ParametersReachTheirFields)
{
    ParticleEmitter e;
    EXPECT_EQ(e.GetType(), kObjectTypeEmitter);
    EXPECT_EQ(e.lit, 1);
    EXPECT_EQ(e.colored, 1);
    e.SetInt(kEmitterEmitting, 0);
    e.SetInt(kEmitterInterval, 9);
    e.SetInt(kEmitterLife, 40);
    e.SetInt(kEmitterMeshHidden, 0);
    e.SetFloat(kEmitterCount, 2);
    e.SetFloat(kEmitterCountSpread, 3);
    e.SetFloat(kEmitterSpeed, 4);
    e.SetFloat(kEmitterSpeedSpread, 5);
    e.SetFloat(kEmitterJitter, 6);
    e.SetFloat(kEmitterSpinSpread, 7);
    e.SetFloat(kEmitterFade, 8);
    e.SetFloat(kEmitterFadeExtra, 9);
    e.SetString(kEmitterParticleMesh, "spark");
    EXPECT_EQ(e.emitting, 0u);
    EXPECT_EQ(e.interval, 9);
    EXPECT_EQ(e.particleLife, 40);
    EXPECT_EQ(e.meshHidden, 0);
    EXPECT_EQ(e.countBase, 2);
    EXPECT_EQ(e.countSpread, 3);
    EXPECT_EQ(e.speed, 4);
    EXPECT_EQ(e.speedSpread, 5);
    EXPECT_EQ(e.jitter, 6);
    EXPECT_EQ(e.spinSpread, 7);
    EXPECT_EQ(e.particleFade, 8);
    EXPECT_EQ(e.particleFadeExtra, 9);
    EXPECT_EQ(e.particleMeshName, "spark");
    EXPECT_EQ(e.particleMesh, FindMesh("spark"));
    // The rest goes to the base classes.
    e.SetInt(kIntLit, 0);
    EXPECT_EQ(e.lit, 0);
    e.SetInt(kIntColor, 0xFF0000FFu);
    EXPECT_EQ(e.color.r, 1.0f);
}

// Key block of a step controller (types 8 and 9): one key at time 0.
Words OneStepKey(uint32_t bits)
{
    return Words().Int(1).Int(0).Int(static_cast<int32_t>(bits));
}

TEST_F(EmitterTest, ControllerSlotsWriteTheirFieldsWhenDrawn)
{
    // Slot, controller type, the bits of its key, the field, and whether
    // Draw evaluates it.
    struct Case {
        uint32_t slot;
        int32_t type;
        uint32_t bits;
        void* field;
        bool evaluated;
    };
    ParticleEmitter& e = *emitter_;
    const auto f = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    const Case cases[] = {
        {kSlotEmitting, 8, 1, &e.emitting, true},           {kSlotCount, 9, f(11), &e.countBase, true},
        {kSlotCountSpread, 9, f(12), &e.countSpread, true}, {kSlotSpeed, 9, f(13), &e.speed, true},
        {kSlotSpeedSpread, 9, f(14), &e.speedSpread, true}, {kSlotJitter, 9, f(15), &e.jitter, true},
        {kSlotSpare1006, 9, f(16), &e.spare1006, false},    {kSlotSpinSpread, 9, f(17), &e.spinSpread, true},
        {kSlotParticleLife, 8, 18, &e.particleLife, true},  {kSlotSpare1009, 9, f(19), &e.spare1009, true},
        {kSlotFade, 9, f(20), &e.particleFade, true},       {kSlotFadeExtra, 9, f(21), &e.particleFadeExtra, true},
        {kSlotSpare1012, 9, f(22), &e.spare1012, false},    {kSlotSpare1013, 9, f(23), &e.spare1013, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const ControllerSlot slot = e.GetControllerSlot(c.slot);
        ASSERT_TRUE(slot.Exists());
        EXPECT_EQ(slot.value, c.field);
        EXPECT_EQ(slot.valueSize, 4u);
        EXPECT_EQ(ParticleEmitter::SlotFieldSize(c.slot), slot.valueSize);
        ASSERT_TRUE(
            e.HandleMessage(kMsgCreateController, Words().Int(static_cast<int32_t>(c.slot)).Int(c.type).Args()));
        ASSERT_TRUE(e.HandleMessage(kMsgLoadController,
                                    Words().Int(static_cast<int32_t>(c.slot)).Append(OneStepKey(c.bits)).Args()));
    }
    // No particle mesh: the emitter evaluates its slots but makes nothing.
    e.SetString(kEmitterParticleMesh, nullptr);
    scene_->localTime = 0;
    e.Draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        uint32_t bits;
        std::memcpy(&bits, c.field, 4);
        if (c.evaluated) {
            EXPECT_EQ(bits, c.bits);
        } else {
            EXPECT_EQ(bits, f(0));
        }
    }
    EXPECT_EQ(e.pass, 2) << "only the opacity slot sends an object to pass 3";

    // The base slots stay; other codes are no slot.
    EXPECT_EQ(e.GetControllerSlot(kSlotPosition).value, &e.position);
    EXPECT_EQ(e.GetControllerSlot(kSlotOpacity).value, &e.opacity);
    for (uint32_t code : {4u, 999u, 1014u, 2000u}) {
        EXPECT_FALSE(e.GetControllerSlot(code).Exists()) << code;
        EXPECT_EQ(ParticleEmitter::SlotFieldSize(code), 0u) << code;
    }
    // A slot's controller goes with message 2002, and the field keeps its value.
    ASSERT_TRUE(e.HandleMessage(kMsgDeleteController, Words().Int(kSlotSpeed).Args()));
    EXPECT_EQ(e.slotControllers[kSlotSpeed - ParticleEmitter::kFirstSlot], nullptr);
    EXPECT_EQ(e.speed, 13.0f);
}

TEST_F(EmitterTest, AWideControllerWritesNoMoreThanItsSlot)
{
    // A rotation controller (16 bytes) on the 4-byte count slot leaves the
    // count spread after it alone.
    ParticleEmitter& e = *emitter_;
    e.countSpread = 0.25f;
    ASSERT_TRUE(e.HandleMessage(kMsgCreateController, Words().Int(kSlotCount).Int(11).Args()));
    ASSERT_TRUE(e.HandleMessage(kMsgLoadController,
                                Words().Int(kSlotCount).Int(1).Int(0).Float(0.5f).Float(9).Float(9).Float(9).Args()));
    e.SetInt(kEmitterEmitting, 0);
    e.Draw();
    EXPECT_EQ(e.countBase, 0.5f);
    EXPECT_EQ(e.countSpread, 0.25f);
}

} // namespace
