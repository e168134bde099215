// Scene: a named tree of objects with a camera, an ambient colour and a
// window [start, end] on the timeline clock.
//
// Scripts build scenes (scene_globals.h holds the two lists and the target
// of the script commands); the frame step advances the scene it selects one
// 5 ms tick at a time (UpdateTick) and draws it in passes (Render): 0
// classifies, 1 draws background objects with the camera's rotation only
// and unlit, 2 the opaque objects grouped by texture and material, 3 the
// blended ones from far to near; later passes run only when an object asks.
//
// Content errors (an unknown object type, a missing object name) end the
// program through FatalError. Scenes and their objects are built by the
// thread that runs the scripts and then used by the frame loop; nothing is
// locked.
#pragma once

#include "kel/lists/ptr_list.h"
#include "kel/objects/scene_object.h"
#include "kel/scene/name_list.h"
#include "kel/scene/render_list.h"

#include <cstdint>
#include <string>

class Camera;
class Light;

class Scene {
public:
    Scene();
    // Destroys the object tree (the root and its top-level siblings).
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- objects ----

    // A new object of `type` (0 group, 1 light, 2 camera, 3 mesh, 4 particle
    // emitter) named `name`; any other type is fatal.
    SceneObject* CreateObject(int32_t type, const char* name);
    // CreateObject, then linked as the sibling of `current` (its child after
    // addAsChild), entered into `objects` and made `current`; the first
    // camera becomes `camera`.
    SceneObject* AddObject(int32_t type, const char* name);
    // CreateObject, then linked as the last top-level sibling of the root
    // (or as the root of an empty scene) and entered into `objects` as
    // AddObject enters it, but the script's cursor (`current`, `addAsChild`)
    // is left as it was: the objects the engine makes while it draws
    // (particles, mirror cameras) land at the top level whatever a script
    // left pending.
    SceneObject* AddTopLevelObject(int32_t type, const char* name);
    // `current` = the object of that name; fatal when missing.
    void SelectObject(const char* objectName);
    SceneObject* FindObject(const char* objectName);
    void SetCurrentObject(SceneObject* object) { current = object; }
    // The first object in `objects` order whose material index is v.
    SceneObject* FindObjectByValue(int32_t v);
    // Takes the object (null: `current`) out of `objects` and destroys it.
    void RemoveObject(SceneObject* object);
    // RemoveObject without the destruction: the object leaves `objects` and
    // every pointer of the scene to it is cleared. A parent's destruction
    // calls this on each descendant before destroying it.
    void TakeOutObject(SceneObject* object);
    // The light's index in `lights`, appended first when absent.
    int32_t RegisterLight(Light* light);
    // RelightFor (light) on every object of `objects` (relighting.cpp).
    void RelightObjects(Light* light);

    // ---- per frame ----

    // GL state for this scene, the camera's projection, colour and depth cleared.
    void Activate();
    void PrepareFrame();
    // One 5 ms update: controllers, tree update, FinishUpdate of every object
    // (which clears `dirty`), and for each object that was dirty: a shown
    // camera's UpdateVisibility, a light's RelightObjects; then every object
    // whose world changed is tested again against each visible camera that
    // did not recompute its sight in this tick (a still camera), so that
    // moving objects stay in the picture.
    void UpdateTick();
    // The camera's projection, the rendered textures refreshed
    // (UpdateRenderedTextures: cube maps and mirrors render this scene into
    // their textures), RenderPasses (camera).
    void Render();
    void RenderPasses(Camera* renderCamera);
    // The camera taken out of every object's `cameras` and put back where
    // the object passes the visibility test (visibility.cpp).
    void UpdateVisibility(Camera* viewer);

    // ---- fields, in order ----
    std::string name = "__empty__";
    Scene* prev = nullptr;
    Scene* next = nullptr;
    SceneObject* root = nullptr;
    SceneObject* current = nullptr;
    int32_t addAsChild = 0;
    Camera* camera = nullptr;
    Camera* activeCamera = nullptr;
    NameList objects{128};
    RenderList renderList{128};
    Color4 ambient{0, 0, 0, 1};
    int32_t start = 0;
    int32_t end = 0;
    int32_t time = 0;
    int32_t localTime = 0;
    int32_t loop = 0;
    PtrList lights{8};
    // Objects whose camera set was non-empty after the last UpdateVisibility
    // (or the retest of moved objects that ends a tick).
    int32_t visibleCount = 0;
    // Ticks updated so far; a camera notes it when its sight is recomputed.
    uint32_t updateCount = 0;
    // Every camera added to the scene, so that removing an object can clear
    // the camera targets that point to it.
    PtrList cameraObjects{8};
    // Particles named so far: the emitters name each new one by this count.
    uint32_t particlesNamed = 0;

private:
    // A linked object entered into `objects`; a camera into `cameraObjects`,
    // and the first one becomes the scene's camera.
    void Enter(SceneObject* object);
    // What the scene does for an object that was dirty in this tick.
    void FollowMovedObject(SceneObject& object);
    // Tests the objects whose world changed in this tick against every
    // visible camera whose sight was not recomputed in it (visibility.cpp).
    void RetestMovedObjects();
    // The index of `object` in `objects`, or -1.
    int32_t IndexOf(const SceneObject* object);
    // Clears every pointer of the scene, its cameras and its objects that
    // refers to `object`, which is about to be destroyed.
    void Forget(SceneObject* object);
};
