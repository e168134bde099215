// The engine's GL calls on a real Mesa context: scene activation, camera
// messages, the render passes, the material cache and light set-up.
#include "engine_test_support.h"
#include "gl_context.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// Runs the engine's scene, camera, material and light code on a live GL context and reads the
// resulting state back through glGet calls. The scene and material tables are shared by the whole
// program, so the fixture empties them before and after each test, while the base class's context
// exists. Some tests call a single message or set-up method directly; the render pass test draws a
// whole scene with Probe objects, whose checks look at the GL state in the middle of a pass. Many
// tests first put GL into the opposite state, so that a passing check shows the engine made the
// change.
class EngineGlTest : public GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        ResetScenes();
        ResetMaterials();
    }
    void TearDown() override
    {
        // The reverse of SetUp's order: the tables are emptied before the base class takes its
        // context down.
        ResetScenes();
        ResetMaterials();
        GlContextTest::TearDown();
    }

    // GL returns the matrix column by column, so the translation is in elements 12 to 14.
    static std::array<GLfloat, 16> Matrix(GLenum which)
    {
        std::array<GLfloat, 16> m{};
        glGetFloatv(which, m.data());
        return m;
    }
    // Compares by plain index, so Matrix44 must keep its elements in GL's column order.
    static void ExpectMatrix(GLenum which, const Matrix44& expected)
    {
        const auto m = Matrix(which);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(m[i], expected.m[i], 1e-5f) << "element " << i;
        }
    }
    static std::array<GLfloat, 4> Four(GLenum which)
    {
        std::array<GLfloat, 4> v{};
        glGetFloatv(which, v.data());
        return v;
    }
};

TEST_F(EngineGlTest, ActivateSetsTheSceneState)
{
    Scene* scene = CreateScene("s");
    // The cast is unchecked and relies on the number: these tests use 2 for a camera, 1 for a
    // light and 0 for a plain object.
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    k->clearColor = Color4{0.25f, 0.5f, 0.75f, 1.0f};
    scene->ambient = Color4{0.1f, 0.2f, 0.3f, 1.0f};
    // Smooth shading is GL's initial state, so flat is set first to show that Activate changes it.
    glShadeModel(GL_FLAT);
    scene->Activate();
    EXPECT_TRUE(IsOn(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(GetInt(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_EQ(GetFloat(GL_ALPHA_TEST_REF), 0.0f);
    EXPECT_TRUE(IsOn(GL_LIGHTING));
    EXPECT_TRUE(IsOn(GL_NORMALIZE));
    const auto ambient = Four(GL_LIGHT_MODEL_AMBIENT);
    EXPECT_FLOAT_EQ(ambient[0], 0.1f);
    EXPECT_FLOAT_EQ(ambient[2], 0.3f);
    // The camera's projection message ran.
    EXPECT_TRUE(IsOn(GL_DEPTH_TEST));
    EXPECT_FLOAT_EQ(Four(GL_COLOR_CLEAR_VALUE)[1], 0.5f);
    ExpectMatrix(GL_PROJECTION_MATRIX, k->ProjectionMatrix());
}

TEST_F(EngineGlTest, CameraMessagesLoadViewportAndMatrices)
{
    Camera k;
    k.viewportWidth = 32;
    k.viewportHeight = 16;
    k.world = FromTranslation(Float3{1, 2, 3});
    // Depth testing off and the projection stack selected are both the opposite of what the
    // message must leave behind.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    k.HandleMessage(kMsgApplyProjection, MessageArgs::None());
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(IsOn(GL_DEPTH_TEST));
    EXPECT_EQ(GetFloat(GL_DEPTH_CLEAR_VALUE), 1.0f);
    ExpectMatrix(GL_PROJECTION_MATRIX, k.ProjectionMatrix());

    k.HandleMessage(kMsgApplyView, MessageArgs::None());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    ExpectMatrix(GL_MODELVIEW_MATRIX, k.view);
    // Element 6 is row 2 of column 1, the share of world Y in eye Z. A value of 1 means that an
    // unturned camera looks along world -Y.
    EXPECT_NEAR(k.view.m[6], 1.0f, 1e-6f);

    // 1003 loads only the projection.
    k.fovY = 1.0f;
    // The new fovY makes the expected projection differ from the one already loaded, and the
    // identity shows that the modelview matrix is left untouched.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    k.HandleMessage(kMsgLoadProjection, MessageArgs::None());
    ExpectMatrix(GL_PROJECTION_MATRIX, k.ProjectionMatrix());
    ExpectMatrix(GL_MODELVIEW_MATRIX, Matrix44::Identity());
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
}

// Runs a check on the GL state while it draws.
class Probe : public SceneObject {
public:
    // Must be set before the probe is drawn, because calling an empty std::function throws.
    std::function<void()> check;
    // Lets the test prove that the check ran; a probe that is never drawn would otherwise pass
    // unnoticed.
    int draws = 0;
    void Draw() override
    {
        ++draws;
        check();
    }
};

TEST_F(EngineGlTest, RenderPassesSetUpEachPassAndRestoreTheState)
{
    Scene* scene = CreateScene("s");
    currentScene = scene;
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    // The unturned camera looks along -Y, so the probes at (4, 0, 6) lie 5 units straight ahead.
    k->position = Float3{4, 5, 6};
    scene->ambient = Color4{0.2f, 0.2f, 0.2f, 1.0f};
    // AddObject takes a kind number, so a Probe is linked in by hand: it joins the siblings after
    // the current object, enters the sorted object table and becomes current, so that the next
    // probe follows it.
    auto add = [&](const char* name) {
        auto* p = new Probe;
        // The name comes before InsertSorted, which takes it as the sort key.
        p->SetName(name);
        p->scene = scene;
        scene->current->AppendSibling(p);
        scene->objects.InsertSorted(p, p->GetName());
        scene->current = p;
        p->position = Float3{4, 0, 6}; // in front of the camera
        return p;
    };
    Probe* sky = add("sky");
    sky->SetInt(kIntBackground, 0);
    sky->check = [&] {
        // An untouched stack has depth 1, so 2 means the background pass has pushed a projection
        // of its own above the camera's.
        EXPECT_EQ(GetInt(GL_PROJECTION_STACK_DEPTH), 2);
        EXPECT_EQ(GetInt(GL_MODELVIEW_STACK_DEPTH), 3); // the pass's push and the object's
        EXPECT_FALSE(IsOn(GL_LIGHTING));
        // The scene's ambient is 0.2, so 1.0 shows that the background pass sets its own full
        // ambient light.
        EXPECT_FLOAT_EQ(Four(GL_LIGHT_MODEL_AMBIENT)[0], 1.0f);
        // The view's rotation only, times the object's world.
        const auto mv = Matrix(GL_MODELVIEW_MATRIX);
        Float3 expected{4, 0, 6};
        // Clearing elements 12 to 14 drops the camera's translation. The sky keeps its own offset,
        // turned by the view, and does not shift when the camera moves.
        Matrix44 rotationOnly = k->view;
        rotationOnly.m[12] = rotationOnly.m[13] = rotationOnly.m[14] = 0;
        expected.TransformPoint(rotationOnly);
        EXPECT_NEAR(mv[12], expected.x, 1e-4f);
        EXPECT_NEAR(mv[13], expected.y, 1e-4f);
        EXPECT_NEAR(mv[14], expected.z, 1e-4f);
        // The camera's projection with far -1: no far plane at all. Depth
        // runs from -1 at the near plane towards 1/3 at infinity, so a point
        // far beyond the camera's far plane still lies inside the depth range.
        const auto p = Matrix(GL_PROJECTION_MATRIX);
        // With near 0.5 and far -1 the usual perspective terms give -(f + n) / (f - n) = 0.5 /
        // -1.5 = -1/3 here and -2fn / (f - n) = 1 / -1.5 = -2/3 for element 14.
        EXPECT_NEAR(p[10], -1.0f / 3.0f, 1e-6f);
        EXPECT_NEAR(p[14], -2.0f / 3.0f, 1e-6f);
        for (const float distance : {k->near, 50.0f, 5000.0f, 1e7f}) {
            SCOPED_TRACE(distance);
            // Depth after the divide by w, which equals the distance. This comes to 1/3 - (2/3) /
            // distance: -1 at the near distance of 0.5, and 0.32 at 50.
            const float depth = (p[10] * -distance + p[14]) / distance;
            EXPECT_GE(depth, -1.0f - 1e-5f);
            EXPECT_LT(depth, 1.0f / 3.0f + 1e-5f);
        }
    };
    Probe* solid = add("solid");
    solid->check = [&] {
        EXPECT_TRUE(IsOn(GL_DEPTH_TEST));
        // Back to depth 1 and the scene's ambient: the background pass has undone its changes
        // before the solid objects are drawn.
        EXPECT_EQ(GetInt(GL_PROJECTION_STACK_DEPTH), 1);
        EXPECT_FLOAT_EQ(Four(GL_LIGHT_MODEL_AMBIENT)[0], 0.2f);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE);
    };
    Probe* glass = add("glass");
    // The opacity controller is what sets this probe apart from the solid one and brings it into
    // the blended pass.
    glass->HandleMessage(kMsgCreateController, Words().Int(kSlotOpacity).Int(3).Args());
    glass->check = [&] {
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        // With depth writes off, a transparent object is still tested against the solid ones but
        // does not hide what is drawn after it.
        EXPECT_EQ(mask, GL_FALSE);
        EXPECT_TRUE(IsOn(GL_BLEND));
        EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    };
    // Runs after the probes have their positions, because the world matrices used for drawing
    // follow from them.
    scene->UpdateTick();
    scene->Activate();
    // Taken after Activate, so the comparison below covers what Render pushes and pops and nothing
    // else.
    const GLint modelviewDepth = GetInt(GL_MODELVIEW_STACK_DEPTH);
    const GLint projectionDepth = GetInt(GL_PROJECTION_STACK_DEPTH);
    scene->Render();
    // Exactly one draw each also shows that no object is taken into two passes.
    EXPECT_EQ(sky->draws, 1);
    EXPECT_EQ(solid->draws, 1);
    EXPECT_EQ(glass->draws, 1);
    EXPECT_EQ(GetInt(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
    EXPECT_EQ(GetInt(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_FALSE(IsOn(GL_BLEND));
    EXPECT_FLOAT_EQ(Four(GL_LIGHT_MODEL_AMBIENT)[0], 0.2f);
    // The background pass loads a view without translation, so the full view has to be back once
    // Render returns.
    ExpectMatrix(GL_MODELVIEW_MATRIX, k->view);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EngineGlTest, UseMaterialAppliesOnceForTheSameIndexAndAlpha)
{
    const int32_t m = CreateMaterial("m");
    Material& record = GetMaterial(m);
    record.userCount = 1;
    record.opacity = 0.5f;
    record.diffuse = MaterialColor{0.2f, 0.4f, 0.6f, 1.0f};
    record.shininess = 32;
    record.shading = 1;
    ResetMaterialState();
    EXPECT_TRUE(IsOn(GL_COLOR_MATERIAL));
    UseMaterial(m, 0.5f, RenderState{});
    // While colour tracking is on, the current colour overwrites the material's ambient and
    // diffuse values, so a real material has to switch it off.
    EXPECT_FALSE(IsOn(GL_COLOR_MATERIAL));
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_FLAT);
    EXPECT_TRUE(IsOn(GL_CULL_FACE));
    GLfloat diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.4f);
    // Alpha is the record's opacity times the alpha passed in, 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(diffuse[3], 0.25f);
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 32.0f);

    // The same index and alpha: no GL call, so state changed behind its
    // back stays changed.
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    UseMaterial(m, 0.5f, RenderState{});
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_FALSE(IsOn(GL_CULL_FACE));
    // Another alpha applies again.
    UseMaterial(m, 0.25f, RenderState{});
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_FLAT);
    EXPECT_TRUE(IsOn(GL_CULL_FACE));

    // Two-sided: no culling, both faces lit.
    record.twoSided = 1;
    // Editing the record alone would go unnoticed, as the check for a repeat looks at index and
    // alpha. Going from 0.25 to 1.0 forces the material to be applied again.
    UseMaterial(m, 1.0f, RenderState{});
    EXPECT_FALSE(IsOn(GL_CULL_FACE));
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[3], 0.5f);

    // A textured material sends white; -1 tracks the colour again.
    record.textureIndex = 4;
    UseMaterial(m, 0.5f, RenderState{});
    // The array is reused for the ambient colour here. White leaves the texture's own colours
    // untinted, while alpha still comes out as 0.5 * 0.5.
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, diffuse);
    EXPECT_EQ(diffuse[0], 1.0f);
    EXPECT_EQ(diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.25f);
    // Switched on by hand to show that index -1 turns texturing off.
    glEnable(GL_TEXTURE_2D);
    UseMaterial(-1, 1.0f, RenderState{});
    EXPECT_TRUE(IsOn(GL_COLOR_MATERIAL));
    EXPECT_FALSE(IsOn(GL_TEXTURE_2D));
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    // Index 4 names no texture made by this test, so it is taken out before TearDown resets the
    // materials.
    record.textureIndex = -1;
}

TEST_F(EngineGlTest, LightSetupLoadsTheFixedFunctionLight)
{
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light's position and spot direction by the modelview matrix current when
    // they are set. With the identity, the values read back equal the world values.
    glLoadIdentity();
    Light point;
    point.kind = kLightPoint;
    point.constantAttenuation = 0.5f;
    point.linearAttenuation = 0.25f;
    point.quadraticAttenuation = 0.125f;
    point.spotExponent = 3;
    point.diffuse = Color4{0.5f, 0.6f, 0.7f, 1.0f};
    point.specular = Color4{0.1f, 0.2f, 0.3f, 0.4f};
    point.world = FromTranslation(Float3{1, 2, 3});
    point.Setup(2);
    EXPECT_TRUE(IsOn(GL_LIGHT2));
    GLfloat v[4];
    glGetLightfv(GL_LIGHT2, GL_POSITION, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
    // A w of 1 makes the light positional, so it has a place and its attenuation counts.
    EXPECT_EQ(v[3], 1.0f);
    glGetLightfv(GL_LIGHT2, GL_CONSTANT_ATTENUATION, v);
    EXPECT_EQ(v[0], 0.5f);
    glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, v);
    EXPECT_EQ(v[0], 0.25f);
    glGetLightfv(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, v);
    EXPECT_EQ(v[0], 0.125f);
    glGetLightfv(GL_LIGHT2, GL_SPOT_EXPONENT, v);
    EXPECT_EQ(v[0], 3.0f);
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, v);
    // 180 is GL's value for a light without a cone.
    EXPECT_EQ(v[0], 180.0f);
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, v);
    EXPECT_EQ(v[0], 0.0f);
    // GL starts with an ambient alpha of 1, so the 0 shows that Setup writes this colour too.
    EXPECT_EQ(v[3], 0.0f);
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[1], 0.6f);
    glGetLightfv(GL_LIGHT2, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[3], 0.4f);

    // A spot turned a quarter turn about X shines along -Z instead of -Y.
    Light spot;
    spot.kind = kLightSpot;
    spot.spotCutoff = 25;
    // A turn of +90 degrees about X carries +Y to +Z, and so -Y to -Z. The sun below reuses this
    // matrix.
    spot.world = ComposeTRS(Float3{0, 0, 0}, Float3{1, 1, 1}, FromAxisAngle(1.5707964f, Float3{1, 0, 0}));
    spot.Setup(0);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(v[0], 25.0f);
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, v);
    EXPECT_NEAR(v[1], 0.0f, 1e-5f);
    EXPECT_NEAR(v[2], -1.0f, 1e-5f);

    // A directional light: its +Y direction, w = 0.
    Light sun;
    // No kind is set, so this part also relies on a new Light being directional.
    sun.world = spot.world;
    sun.Setup(1);
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    EXPECT_NEAR(v[1], 0.0f, 1e-5f);
    EXPECT_NEAR(v[2], 1.0f, 1e-5f);
    EXPECT_EQ(v[3], 0.0f);
}

TEST_F(EngineGlTest, RenderSetsUpTheObjectsLightsOrSwitchesLightingOff)
{
    Scene* scene = CreateScene("s");
    auto* k = static_cast<Camera*>(scene->AddObject(2, "cam"));
    scene->activeCamera = k;
    auto* lamp = static_cast<Light*>(scene->AddObject(1, "lamp"));
    lamp->kind = kLightPoint;
    SceneObject* lit = scene->AddObject(0, "lit");
    lit->lit = 1;
    lit->lights[0] = lamp;
    lit->lightWeights[0] = 1;
    // Stands for a light left on by an object drawn earlier; Render has to switch off the lights
    // that the object does not use.
    glEnable(GL_LIGHT5);
    lit->Render(RenderState{0, &k->view});
    EXPECT_TRUE(IsOn(GL_LIGHTING));
    EXPECT_TRUE(IsOn(GL_LIGHT0));
    EXPECT_FALSE(IsOn(GL_LIGHT5));
    SceneObject* unlit = scene->AddObject(0, "unlit");
    // The object before it left lighting on, so the check below shows that an unlit object
    // switches it off.
    unlit->Render(RenderState{0, &k->view});
    EXPECT_FALSE(IsOn(GL_LIGHTING));

    // A coloured object without material draws in its colour times the
    // clamped opacity.
    unlit->colored = 1;
    unlit->color = Color4{0.5f, 0.5f, 0.5f, 0.8f};
    unlit->opacity = 1.7f;
    ResetMaterialState();
    unlit->Render(RenderState{0, &k->view});
    // Opacity 1.7 is clamped to 1, giving 0.8 * 1 = 0.8 where the raw product would be 1.36.
    EXPECT_FLOAT_EQ(Four(GL_CURRENT_COLOR)[3], 0.8f);
    unlit->opacity = -0.2f;
    unlit->Render(RenderState{0, &k->view});
    // Opacity -0.2 is clamped to 0, so alpha becomes 0 and not -0.16.
    EXPECT_FLOAT_EQ(Four(GL_CURRENT_COLOR)[3], 0.0f);
    // The direct Render calls have popped whatever they pushed.
    EXPECT_EQ(GetInt(GL_MODELVIEW_STACK_DEPTH), 1);
}

} // namespace
