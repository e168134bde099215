// Lights: parameters, weights, ranking and the incremental upkeep of each
// object's light list.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using LightTest = EngineTest;

// Reads the weights from the front of the list and ends at the first empty slot, so a gap would
// hide whatever lies behind it. The index is tested before the slot is read, which keeps a full
// list within bounds.
std::vector<float> Weights(const SceneObject& o)
{
    std::vector<float> w;
    for (int i = 0; i < SceneObject::kActiveLights && o.lights[i] != nullptr; ++i) {
        w.push_back(o.lightWeights[i]);
    }
    return w;
}

// Walks all kLightSlots rather than just the active ones, so a light left in a later slot makes a
// comparison fail. Lights are compared by address and in order.
std::vector<const Light*> Chosen(const SceneObject& o)
{
    std::vector<const Light*> chosen;
    for (int i = 0; i < SceneObject::kLightSlots && o.lights[i] != nullptr; ++i) {
        chosen.push_back(o.lights[i]);
    }
    return chosen;
}

TEST_F(LightTest, ParametersAndPackedColours)
{
    Light l;
    EXPECT_EQ(l.GetType(), 1);
    EXPECT_EQ(l.pass, 2);
    EXPECT_EQ(l.lit, 0);
    EXPECT_EQ(l.colored, 0);
    l.SetInt(kLightKind, kLightSpot);
    // Red sits in the lowest byte: FF is r = 1, 80 is g = 128/255, 00 is b = 0, and the top byte
    // FF is a = 1. The specular value below has FF only in the third byte, which is blue.
    l.SetInt(kLightDiffuse, 0xFF0080FFu);
    l.SetInt(kLightSpecular, 0x00FF0000u);
    l.SetFloat(kLightSpotExponent, 2);
    l.SetFloat(kLightSpotCutoff, 30);
    l.SetFloat(kLightConstantAttenuation, 0.5f);
    l.SetFloat(kLightLinearAttenuation, 0.25f);
    l.SetFloat(kLightQuadraticAttenuation, 0.125f);
    EXPECT_EQ(l.GetInt(kLightKind), kLightSpot);
    EXPECT_EQ(l.diffuse.r, 1.0f);
    EXPECT_EQ(l.diffuse.g, 128.0f * (1.0f / 255.0f));
    EXPECT_EQ(l.diffuse.b, 0.0f);
    EXPECT_EQ(l.diffuse.a, 1.0f);
    EXPECT_EQ(l.specular.b, 1.0f);
    EXPECT_EQ(l.spotExponent, 2.0f);
    EXPECT_EQ(l.spotCutoff, 30.0f);
    EXPECT_EQ(l.constantAttenuation, 0.5f);
    EXPECT_EQ(l.linearAttenuation, 0.25f);
    EXPECT_EQ(l.quadraticAttenuation, 0.125f);
    // Base codes still work.
    l.SetInt(kIntLit, 1);
    EXPECT_EQ(l.GetInt(kIntLit), 1);
}

TEST_F(LightTest, WeightIsTheAttenuationAtTheNearestPointOfTheSphere)
{
    SceneObject o;
    Place(o, {0, 0, 0}, 10);
    Light l;
    l.kind = kLightPoint;
    l.linearAttenuation = 1;
    // The sphere's surface is at x = 10, so d = 300 - 10 = 290, and the weight is 290 * 1 plus the
    // constant 1, which is 291. A larger weight means a weaker light.
    Place(l, {300, 0, 0});
    auto w = o.LightWeight(l);
    EXPECT_FLOAT_EQ(w.weight, 291.0f);
    EXPECT_FALSE(w.significant);
    o.OfferLight(&l, -1);
    EXPECT_EQ(o.lights[0], nullptr);

    l.quadraticAttenuation = 0.5f;
    Place(l, {14, 0, 0}); // d = 4
    w = o.LightWeight(l);
    EXPECT_FLOAT_EQ(w.weight, 0.5f * 16 + 4 + 1);
    EXPECT_TRUE(w.significant);

    // The centre distance 3 is less than the radius 10. The distance counts as 0 instead of -7,
    // which leaves only the constant term.
    Place(l, {3, 0, 0}); // inside the sphere: d = 0
    EXPECT_FLOAT_EQ(o.LightWeight(l).weight, 1.0f);

    // Distance plays no part for a directional light: 1000 units away it still weighs 0, the
    // strongest value here.
    l.kind = kLightDirectional;
    Place(l, {1000, 0, 0});
    w = o.LightWeight(l);
    EXPECT_EQ(w.weight, 0.0f);
    EXPECT_TRUE(w.significant);
}

TEST_F(LightTest, OfferLightKeepsTheFourStrongestInOrder)
{
    SceneObject o;
    Light l[6];
    const float offered[] = {5, 2, 8, 3};
    for (int i = 0; i < 4; ++i) {
        o.OfferLight(&l[i], offered[i]);
    }
    EXPECT_EQ(Weights(o), (std::vector<float>{2, 3, 5, 8}));
    EXPECT_EQ(Chosen(o), (std::vector<const Light*>{&l[1], &l[3], &l[0], &l[2]}));
    // Weight 4 goes in before 5 and pushes 8 out. The fifth slot stays empty, so the displaced
    // light is not kept in reserve.
    o.OfferLight(&l[4], 4);
    EXPECT_EQ(Weights(o), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(o.lights[4], nullptr);
    // 9 is weaker than the last of the four, so a full list stays as it is.
    o.OfferLight(&l[5], 9);
    EXPECT_EQ(Weights(o), (std::vector<float>{2, 3, 4, 5}));

    // Hidden lights are never taken.
    SceneObject p;
    Light hidden;
    hidden.visible = 0;
    p.OfferLight(&hidden, 1);
    EXPECT_EQ(p.lights[0], nullptr);
}

// A newcomer goes behind lights of the same weight. Selections that offer lights in the same order
// therefore agree even on ties.
TEST_F(LightTest, EqualWeightsKeepTheOrderOffered)
{
    SceneObject o;
    Light a, b, c;
    o.OfferLight(&a, 1);
    o.OfferLight(&b, 1);
    o.OfferLight(&c, 1);
    EXPECT_EQ(Chosen(o), (std::vector<const Light*>{&a, &b, &c}));
}

TEST_F(LightTest, RemoveLightClosesTheGap)
{
    SceneObject o;
    Light a, b, c, absent;
    o.OfferLight(&a, 1);
    o.OfferLight(&b, 2);
    o.OfferLight(&c, 3);
    // The return value is the weight the removed light had, or -1 if the object did not hold it.
    // The light behind moves up one slot with its weight, and the freed last slot goes back to
    // 256.
    EXPECT_EQ(o.RemoveLight(&b), 2.0f);
    EXPECT_EQ(Chosen(o), (std::vector<const Light*>{&a, &c}));
    EXPECT_EQ(o.lightWeights[2], 256.0f);
    EXPECT_EQ(o.RemoveLight(&absent), -1.0f);
}

TEST_F(LightTest, RelightAllTakesRegisteredLightsInListOrder)
{
    Scene* scene = CreateScene("s");
    SceneObject* o = scene->AddObject(0, "o");
    o->lit = 1;
    std::vector<Light*> lights;
    for (int i = 0; i < 6; ++i) {
        auto* l = static_cast<Light*>(scene->AddObject(1, nullptr));
        l->kind = kLightPoint; // attenuation (1, 0, 0): weight 1 everywhere
        lights.push_back(l);
    }
    for (Light* l : lights) {
        l->HandleMessage(kMsgRegisterLight, MessageArgs::None());
    }
    lights[0]->HandleMessage(kMsgRegisterLight, MessageArgs::None()); // at most once
    EXPECT_EQ(scene->lights.Count(), 6u);
    // Registering a light again returns its existing index and adds nothing.
    EXPECT_EQ(scene->RegisterLight(lights[2]), 2);

    // All six weigh 1, so list order alone decides and the last two find no room.
    o->RelightAll();
    EXPECT_EQ(Chosen(*o), (std::vector<const Light*>{lights[0], lights[1], lights[2], lights[3]}));

    // A directional light sorts before every point light.
    auto* sun = static_cast<Light*>(scene->AddObject(1, "sun"));
    sun->HandleMessage(kMsgRegisterLight, MessageArgs::None());
    o->RelightAll();
    EXPECT_EQ(o->lights[0], sun);
    EXPECT_EQ(o->lights[1], lights[0]);
}

TEST_F(LightTest, AnUnregisteredLightIsNeverTaken)
{
    Scene* scene = CreateScene("s");
    SceneObject* o = scene->AddObject(0, "o");
    auto* registered = static_cast<Light*>(scene->AddObject(1, "registered"));
    registered->kind = kLightPoint;
    registered->linearAttenuation = 1;
    Place(*registered, {5, 0, 0});
    registered->HandleMessage(kMsgRegisterLight, MessageArgs::None());
    // With constant attenuation only, the stray weighs 1, no worse than the registered light's 1 +
    // d. Its missing registration is what keeps it out, whether the object relights fully,
    // relights for this light, or the scene relights its objects.
    auto* stray = static_cast<Light*>(scene->AddObject(1, "stray"));
    stray->kind = kLightPoint;
    Place(*stray, {0, 0, 0});
    o->RelightAll();
    o->RelightFor(stray);
    EXPECT_EQ(Chosen(*o), (std::vector<const Light*>{registered}));
    scene->RelightObjects(stray);
    EXPECT_EQ(Chosen(*o), (std::vector<const Light*>{registered}));
}

TEST_F(LightTest, MovingLightsKeepEveryListEqualToAFullSelection)
{
    // Each tick moves a few lights nearer to or farther from the objects; the
    // incremental upkeep must leave every object with the lights a full
    // selection would choose.
    Scene* scene = CreateScene("s");
    // The fixed seed makes a failing tick repeatable with the same standard library; the
    // distribution's exact values may differ between libraries.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-40, 40);
    auto somewhere = [&] { return Float3{coordinate(random), coordinate(random), coordinate(random)}; };
    scene->AddObject(0, "root");
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 30; ++i) {
        SceneObject* o = scene->AddObject(0, nullptr);
        o->lit = 1;
        o->position = somewhere();
        o->bounds.radius = 1;
        objects.push_back(o);
    }
    std::vector<Light*> lights;
    for (int i = 0; i < 12; ++i) {
        auto* l = static_cast<Light*>(scene->AddObject(1, nullptr));
        l->kind = kLightPoint;
        l->linearAttenuation = 0.5f;
        l->quadraticAttenuation = 0.05f;
        l->position = somewhere();
        l->HandleMessage(kMsgRegisterLight, MessageArgs::None());
        lights.push_back(l);
    }
    // The first tick builds the starting lists that the later ticks update.
    scene->UpdateTick();
    for (int tick = 0; tick < 200; ++tick) {
        for (int k = 0; k < 3; ++k) {
            // The same light can be drawn more than once in a tick, so it may move twice or have
            // its visibility switched back before the update sees it.
            Light* l = lights[random() % lights.size()];
            l->position = somewhere();
            // The position is written directly, so the flag has to be set by hand for the tick to
            // take up the move.
            l->dirty = 1;
            if (random() % 10 == 0) {
                l->visible = l->visible != 0 ? 0 : 1;
            }
        }
        scene->UpdateTick();
        for (SceneObject* o : objects) {
            // A fresh object with empty lists selects from the scene's registered lights using the
            // same bounds, copied after the tick so that both measure from the same sphere. It
            // carries nothing over from earlier ticks, so a stale, missing or misplaced light in
            // the maintained list shows up as a difference.
            SceneObject full;
            full.scene = scene;
            full.bounds = o->bounds;
            full.RelightAll();
            ASSERT_EQ(Chosen(*o), Chosen(full)) << "tick " << tick;
        }
    }
}

} // namespace
