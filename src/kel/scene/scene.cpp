/*
 * Builds, updates and draws one scene. Its objects are held twice: in the tree under `root`, which
 * updates walk, and in the name-sorted `objects` table, which lookups, classification and the
 * visibility tests walk. A new object is linked into the tree and then entered into the table; a
 * removed one leaves the table and loses the scene's pointers to it before it is destroyed.
 * UpdateTick brings each object's set of cameras up to date, and RenderPasses draws an object for
 * a camera only when that set holds it, so ticks must come before drawing.
 */
#include "kel/scene/scene.h"

#include "kel/engine_shell.h"
#include "kel/materials/material_table.h"
#include "kel/materials/texture_binding.h"
#include "kel/materials/texture_table.h"
#include "kel/objects/camera.h"
#include "kel/objects/light.h"
#include "kel/objects/mesh_object.h"
#include "kel/objects/particle_emitter.h"
#include "kel/scene/rendered_textures.h"
#include "kel/scene/scene_globals.h"

#include <GL/gl.h>

#include <cstring>

Scene::Scene() = default;

Scene::~Scene()
{
    // The whole table goes: forget it first, so that each removal below
    // does not search and shift it.
    objects.ClearCount();
    // Forget moves `root` on to the next sibling, which is what ends this loop. The camera and
    // light lists are emptied only afterwards because Forget still walks them.
    while (root != nullptr) {
        RemoveObject(root);
    }
    objects.Clear();
    renderList.Clear();
    lights.Clear();
    cameraObjects.Clear();
}

SceneObject* Scene::CreateObject(int32_t type, const char* objectName)
{
    SceneObject* object = nullptr;
    switch (type) {
    case kObjectTypeGroup:
        object = new SceneObject(nullptr);
        break;
    case kObjectTypeLight:
        object = new Light;
        break;
    case kObjectTypeCamera:
        object = new Camera;
        break;
    case kObjectTypeMesh:
        object = new MeshObject;
        break;
    case kObjectTypeEmitter:
        object = new ParticleEmitter;
        break;
    // FatalError does not come back here, so `object` is never null at SetName below.
    default:
        FatalError("CreateObject: undefined object type: " + std::to_string(type) + ", object \"" +
                   (objectName != nullptr ? objectName : "") + "\"");
    }
    object->SetName(objectName);
    return object;
}

// The name is set by CreateObject before Enter uses it as the sort key. `addAsChild` works once:
// it is cleared only by the branch that uses it, so an object that becomes the root or joins the
// top level leaves it pending.
SceneObject* Scene::AddObject(int32_t type, const char* objectName)
{
    SceneObject* object = CreateObject(type, objectName);
    object->scene = this;
    if (root == nullptr) {
        root = object;
    } else if (current == nullptr) {
        // No current object (it was removed): the object joins the top level
        // rather than replacing the root, whose tree would be lost.
        root->AppendSibling(object);
    } else if (addAsChild != 0) {
        current->AddChild(object);
        addAsChild = 0;
    } else {
        current->AppendSibling(object);
    }
    Enter(object);
    current = object;
    return object;
}

SceneObject* Scene::AddTopLevelObject(int32_t type, const char* objectName)
{
    SceneObject* object = CreateObject(type, objectName);
    object->scene = this;
    if (root == nullptr) {
        root = object;
    } else {
        root->AppendSibling(object);
    }
    Enter(object);
    return object;
}

void Scene::Enter(SceneObject* object)
{
    objects.InsertSorted(object, object->GetName());
    if (object->GetType() == kObjectTypeCamera) {
        cameraObjects.Add(object);
        // This also fills the gap after a removal: Forget nulls `camera`, and the next camera
        // entered takes its place. Cameras already in the scene are not promoted.
        if (camera == nullptr) {
            camera = static_cast<Camera*>(object);
        }
    }
}

void Scene::SelectObject(const char* objectName)
{
    // A missing name is fatal in FindObject, so `current` cannot become null this way.
    current = FindObject(objectName);
}

SceneObject* Scene::FindObject(const char* objectName)
{
    // A null name is looked up as the empty string, not refused.
    const char* key = objectName != nullptr ? objectName : "";
    const int32_t index = objects.Find(key);
    if (index < 0) {
        FatalError(std::string("object ") + key + " not found");
    }
    return static_cast<SceneObject*>(objects.At(index));
}

SceneObject* Scene::FindObjectByValue(int32_t v)
{
    for (uint32_t i = 0; i < objects.Count(); ++i) {
        auto* object = static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)));
        if (object->GetInt(kIntMaterial) == v) {
            return object;
        }
    }
    return nullptr;
}

// Names need not be unique, so a hit by name is only a starting point. With the names a, b, b, b,
// c and a hit at 2, the first loop tries 2 and 1 and stops at a; the second tries 3 and stops at
// c. When neither finds the object, the whole table is searched by pointer.
int32_t Scene::IndexOf(const SceneObject* object)
{
    const int32_t count = static_cast<int32_t>(objects.Count());
    const int32_t found = objects.Find(object->GetName());
    if (found >= 0) {
        // Among equal names, look for this very object on both sides.
        for (int32_t i = found;
             i >= 0 && std::strcmp(static_cast<SceneObject*>(objects.At(i))->GetName(), object->GetName()) == 0; --i) {
            if (objects.At(i) == object) {
                return i;
            }
        }
        for (int32_t i = found + 1;
             i < count && std::strcmp(static_cast<SceneObject*>(objects.At(i))->GetName(), object->GetName()) == 0;
             ++i) {
            if (objects.At(i) == object) {
                return i;
            }
        }
    }
    // Renamed after it was entered: the table is not sorted under its name.
    for (int32_t i = 0; i < count; ++i) {
        if (objects.At(i) == object) {
            return i;
        }
    }
    return -1;
}

// Reads the object's type, its sibling link and, for a light, the object itself, so it has to run
// while the object is still whole. Callers take the object out of `objects` first, so the loops
// over that table no longer meet it.
void Scene::Forget(SceneObject* object)
{
    if (current == object) {
        current = nullptr;
    }
    if (root == object) {
        // The next sibling takes over as root, so the rest of the top level stays reachable.
        root = object->nextSibling;
    }
    if (camera == object) {
        camera = nullptr;
    }
    if (activeCamera == object) {
        activeCamera = nullptr;
    }
    for (uint32_t i = 0; i < cameraObjects.Count(); ++i) {
        auto* viewer = static_cast<Camera*>(cameraObjects.At(static_cast<int32_t>(i)));
        if (viewer == object) {
            cameraObjects.RemoveAt(static_cast<int32_t>(i));
            // The following camera has moved into slot i, so the index steps back to visit it. At
            // i = 0 the unsigned index wraps to its maximum and the loop's increment brings it
            // back to 0.
            --i;
        } else if (viewer->target == object) {
            viewer->target = nullptr;
        }
    }
    if (AnyMirrorTextures()) {
        ForgetMirrorObject(object);
    }
    const uint16_t type = object->GetType();
    if (type == kObjectTypeLight) {
        for (uint32_t i = 0; i < lights.Count(); ++i) {
            if (lights.At(static_cast<int32_t>(i)) == object) {
                lights.RemoveAt(static_cast<int32_t>(i));
                // One hit is enough, since RegisterLight never enters a light twice.
                break;
            }
        }
        const auto* light = static_cast<const Light*>(object);
        for (uint32_t i = 0; i < objects.Count(); ++i) {
            static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)))->RemoveLight(light);
        }
    } else if (type == kObjectTypeCamera) {
        for (uint32_t i = 0; i < objects.Count(); ++i) {
            ValueList& seenBy = static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)))->cameras;
            const int32_t at = seenBy.Find(object);
            if (at >= 0) {
                // Otherwise a later camera allocated at the same address would pass for this one.
                // `visibleCount` is not adjusted here; it is counted again by the next visibility
                // update.
                seenBy.RemoveAt(at);
            }
        }
    }
}

void Scene::RemoveObject(SceneObject* object)
{
    if (object == nullptr) {
        object = current;
    }
    if (object == nullptr) {
        return;
    }
    // Forget needs the live object, so the destruction comes last.
    TakeOutObject(object);
    delete object;
}

void Scene::TakeOutObject(SceneObject* object)
{
    const int32_t index = IndexOf(object);
    if (index >= 0) {
        objects.RemoveAt(index);
    }
    Forget(object);
}

// Registering again is harmless: a light already listed gets its present index back.
int32_t Scene::RegisterLight(Light* light)
{
    for (uint32_t i = 0; i < lights.Count(); ++i) {
        if (lights.At(static_cast<int32_t>(i)) == light) {
            return static_cast<int32_t>(i);
        }
    }
    return lights.Add(light);
}

void Scene::Activate()
{
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_LIGHTING);
    // GL reads four floats from this address, so the colour's components must lie next to each
    // other in memory, starting with r.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &ambient.r);
    // Normals are brought back to unit length after the modelview transform; without it, scaled
    // objects would be lit too bright or too dark.
    glEnable(GL_NORMALIZE);
    if (camera != nullptr) {
        camera->HandleMessage(kMsgApplyProjection, MessageArgs::None());
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Scene::PrepareFrame()
{
    glEnable(GL_NORMALIZE);
    if (camera != nullptr) {
        camera->HandleMessage(kMsgApplyProjection, MessageArgs::None());
    }
    // Colour has to be cleared here or in Activate, because RenderPasses clears depth alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Scene::UpdateTick()
{
    if (root == nullptr) {
        return;
    }
    // Counted up before any camera works, so that a camera whose `visibilityUpdate` equals
    // `updateCount` is known to have recomputed its sight in this very tick.
    ++updateCount;
    root->SendToAll(kMsgEvaluateControllers, MessageArgs::None());
    root->UpdateTree();
    for (uint32_t i = 0; i < objects.Count(); ++i) {
        SceneObject& object = *static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)));
        // Read before FinishUpdate, which clears the flag.
        const bool moved = object.dirty != 0;
        object.FinishUpdate();
        if (moved) {
            FollowMovedObject(object);
        }
    }
    // Last, when the cameras that moved have noted this tick and can be left out of the retest.
    RetestMovedObjects();
}

// Other types need nothing here: where they are seen is settled by RetestMovedObjects.
void Scene::FollowMovedObject(SceneObject& object)
{
    // A shown camera that moved works out again what it sees (visibility.cpp);
    // a light that moved ranks itself again on every object (relighting.cpp).
    const uint16_t type = object.GetType();
    if (type == kObjectTypeCamera) {
        if (object.visible != 0) {
            UpdateVisibility(static_cast<Camera*>(&object));
        }
    } else if (type == kObjectTypeLight) {
        RelightObjects(static_cast<Light*>(&object));
    }
}

void Scene::Render()
{
    // The frame step never draws a scene without a camera.
    if (camera == nullptr) {
        return;
    }
    camera->HandleMessage(kMsgApplyProjection, MessageArgs::None());
    // Cube maps and mirrors render this scene into their textures first.
    UpdateRenderedTextures(*this);
    RenderPasses(camera);
}

namespace {

// Pushes both matrix stacks and changes lighting state; EndBackgroundPass must follow to undo it,
// or the later passes would draw with the background's matrices.
void BeginBackgroundPass(const Camera& viewer)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    // An endless far plane and the camera's rotation alone: the background
    // stays put however the camera moves.
    Camera unbounded;
    unbounded.CopySettings(viewer);
    unbounded.far = -1.0f;
    Matrix44 rotationOnly = viewer.view;
    // Elements 12 to 14 of a column-major matrix are its translation. A view translation of (5, 0,
    // -20) becomes (0, 0, 0), so the background is drawn as if the camera stood at the world
    // origin.
    rotationOnly.m[12] = 0;
    rotationOnly.m[13] = 0;
    rotationOnly.m[14] = 0;
    glLoadMatrixf(rotationOnly.m);
    unbounded.HandleMessage(kMsgLoadProjection, MessageArgs::None());
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
}

void EndBackgroundPass(const Color4& ambient)
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // With the depth gone, whatever the later passes draw covers the background, however near its
    // objects were.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &ambient.r);
}

} // namespace

// Runs passes from 0 up for as long as `morePasses` is raised during the pass just run. A pass
// cannot be skipped: pass 3 is reached only if passes 0, 1 and 2 each asked for another, and
// `currentPass` then stands at 4 if pass 3 asks for none.
void Scene::RenderPasses(Camera* renderCamera)
{
    activeCamera = renderCamera;
    currentPass = 0;
    glClear(GL_DEPTH_BUFFER_BIT);
    ResetMaterialState();
    renderCamera->HandleMessage(kMsgApplyView, MessageArgs::None());
    // What every object drawn in these passes is drawn for: the time that
    // picks an animated frame, the view that places the lights and whose
    // rotation a reflection map undoes.
    const Matrix44 view = renderCamera->view;
    // Points to the local copy of the view, so it is valid only until this method returns.
    const RenderState render{localTime, &view};
    do {
        morePasses = 0;
        renderList.ClearCount();
        // Comes after the list is emptied and before objects are classified, since the pass and
        // the camera decide the sort order and must not change under entries already sorted.
        renderList.BeginPass(currentPass, renderCamera);
        switch (currentPass) {
        case 1:
            BeginBackgroundPass(*renderCamera);
            break;
        case 2:
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_LIGHTING);
            break;
        case 3:
            // Blended objects are still tested against the opaque depth but write none, so they
            // cannot hide one another.
            glDepthMask(GL_FALSE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
            break;
        default:
            break;
        }
        for (uint32_t i = 0; i < objects.Count(); ++i) {
            static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)))->ClassifyForPass();
        }
        for (uint32_t i = 0; i < renderList.Count(); ++i) {
            auto* object = static_cast<SceneObject*>(renderList.At(static_cast<int32_t>(i)));
            if (object->cameras.Find(renderCamera) >= 0) {
                object->Render(render);
            }
        }
        if (currentPass == 1) {
            EndBackgroundPass(ambient);
        } else if (currentPass == 3) {
            // Must be on again before the next depth clear, because glClear obeys the depth mask.
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        ++currentPass;
    } while (morePasses != 0);
    // Forget does not look into this list, so it must not keep object pointers between renders.
    renderList.Clear();
}
