// The scene lists and the globals that scripts and the frame step share.
//
// Two doubly linked lists in creation order: the main scenes, one of which
// the timeline shows at a time, and the overlay scenes drawn on top of it.
// Script commands act on `targetScene`; the frame step advances and draws
// `currentScene`. All of these are touched by one thread at a time.
#pragma once

#include <cstdint>

class Scene;

extern Scene* mainScenes;
extern Scene* overlayScenes;
extern int32_t addToOverlays;
extern Scene* targetScene;
extern Scene* currentScene;
extern Scene* currentOverlay;
extern int32_t currentPass;
extern int32_t morePasses;

// A new scene named `name` (null: "__empty__") at the end of the overlay
// list when addToOverlays is set, else of the main list; it becomes the
// target scene.
Scene* CreateScene(const char* name);
// The first scene of the main list, then of the overlay list, with exactly
// this name; null when none.
Scene* FindScene(const char* name);
// targetScene = FindScene (name).
void SelectScene(const char* name);
// Unlinks and destroys the scene of that name, clearing currentScene and
// targetScene when they point to it.
void DeleteScene(const char* name);
// The first scene of the list starting at `head` whose window holds t becomes
// currentScene and is activated; none: currentScene = null.
void SelectSceneAt(int32_t t, Scene* head);
// Destroys every scene of both lists and clears every global (tests and tools
// that build scenes more than once).
void ResetScenes();
