/*
 * Keeps the two scene lists and the globals that point into them. CreateScene appends and makes
 * the new scene the target, the lookups walk the main list before the overlays, and SelectSceneAt
 * picks the scene to show by time. Deleting a scene first clears the globals that refer to it, so
 * none is left pointing at freed memory.
 */
#include "kel/scene/scene_globals.h"

#include "kel/scene/scene.h"

#include <string>

Scene* mainScenes = nullptr;
Scene* overlayScenes = nullptr;
int32_t addToOverlays = 0;
Scene* targetScene = nullptr;
Scene* currentScene = nullptr;
Scene* currentOverlay = nullptr;
// Scene::RenderPasses counts this up from 0 and goes on to another pass only while `morePasses` is
// non-zero.
int32_t currentPass = 0;
int32_t morePasses = 0;

Scene* CreateScene(const char* name)
{
    auto* scene = new Scene;
    scene->name = name != nullptr ? name : "__empty__";
    targetScene = scene;
    // A reference to the global itself, so that filling an empty list below sets `mainScenes` or
    // `overlayScenes`.
    Scene*& head = addToOverlays != 0 ? overlayScenes : mainScenes;
    if (head == nullptr) {
        head = scene;
    } else {
        Scene* last = head;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = scene;
        scene->prev = last;
    }
    return scene;
}

Scene* FindScene(const char* name)
{
    // Null stands for the same default name that CreateScene gives, so a scene made without a name
    // is found without one.
    const std::string wanted = name != nullptr ? name : "__empty__";
    for (Scene* head : {mainScenes, overlayScenes}) {
        for (Scene* s = head; s != nullptr; s = s->next) {
            if (s->name == wanted) {
                return s;
            }
        }
    }
    return nullptr;
}

// Unlike a missing object, a missing scene is not fatal: the target simply becomes null.
void SelectScene(const char* name)
{
    targetScene = FindScene(name);
}

void DeleteScene(const char* name)
{
    Scene* scene = FindScene(name);
    if (scene == nullptr) {
        return;
    }
    if (currentScene == scene) {
        currentScene = nullptr;
    }
    if (targetScene == scene) {
        targetScene = nullptr;
    }
    if (currentOverlay == scene) {
        currentOverlay = nullptr;
    }
    if (scene->prev != nullptr) {
        // Without a predecessor the scene heads one of the two lists. Deleting A from the main
        // list A, B makes B the head and sets its `prev` to null.
        scene->prev->next = scene->next;
    } else if (mainScenes == scene) {
        mainScenes = scene->next;
    } else {
        overlayScenes = scene->next;
    }
    if (scene->next != nullptr) {
        scene->next->prev = scene->prev;
    }
    delete scene;
}

// Both ends of a window count, and the earlier scene wins a tie: with windows 0 to 1000 and 1000
// to 2000, t = 1000 selects the first. Each hit calls Activate, which clears colour and depth,
// even if that scene was already current.
void SelectSceneAt(int32_t t, Scene* head)
{
    for (Scene* s = head; s != nullptr; s = s->next) {
        if (s->start <= t && t <= s->end) {
            currentScene = s;
            s->Activate();
            return;
        }
    }
    currentScene = nullptr;
}

void ResetScenes()
{
    for (Scene* head : {mainScenes, overlayScenes}) {
        while (head != nullptr) {
            // Read before the delete, which frees the link. The loop moves a copy of the head, so
            // the globals have to be nulled afterwards.
            Scene* following = head->next;
            delete head;
            head = following;
        }
    }
    mainScenes = nullptr;
    overlayScenes = nullptr;
    addToOverlays = 0;
    targetScene = nullptr;
    currentScene = nullptr;
    currentOverlay = nullptr;
    currentPass = 0;
    morePasses = 0;
}
