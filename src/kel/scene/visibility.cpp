// Which objects each camera sees: the whole set worked out again for one
// camera (UpdateVisibility), and the objects that moved in a tick tested
// against the cameras that did not (RetestMovedObjects). The frame's passes
// draw an object for a camera only when the camera is in its `cameras`.
#include "kel/objects/camera.h"
#include "kel/scene/scene.h"

void Scene::RetestMovedObjects()
{
    // A moved object lost all its cameras; those that recomputed their sight
    // in this tick have tested it already. A hidden camera tests nothing and
    // keeps what it had.
    auto isStill = [this](const Camera& viewer) {
        return viewer.visible != 0 && viewer.visibilityUpdate != updateCount;
    };
    bool anyStill = false;
    for (uint32_t c = 0; c < cameraObjects.Count() && !anyStill; ++c) {
        anyStill = isStill(*static_cast<const Camera*>(cameraObjects.At(static_cast<int32_t>(c))));
    }
    if (!anyStill) {
        return;
    }
    bool retested = false;
    for (uint32_t i = 0; i < objects.Count(); ++i) {
        auto* object = static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)));
        if (object->worldChanged == 0) {
            continue;
        }
        for (uint32_t c = 0; c < cameraObjects.Count(); ++c) {
            auto* viewer = static_cast<Camera*>(cameraObjects.At(static_cast<int32_t>(c)));
            if (!isStill(*viewer)) {
                continue;
            }
            retested = true;
            if (object->cameras.Find(viewer) < 0 && Camera::IsSeenBy(*object, *viewer)) {
                object->cameras.InsertSorted(viewer, viewer);
            }
        }
    }
    if (retested) {
        visibleCount = 0;
        for (uint32_t i = 0; i < objects.Count(); ++i) {
            if (static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)))->cameras.Count() > 0) {
                ++visibleCount;
            }
        }
    }
}

void Scene::UpdateVisibility(Camera* viewer)
{
    viewer->visibilityUpdate = updateCount;
    visibleCount = 0;
    for (uint32_t i = 0; i < objects.Count(); ++i) {
        auto* object = static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)));
        const int32_t at = object->cameras.Find(viewer);
        if (at >= 0) {
            object->cameras.RemoveAt(at);
        }
        if (Camera::IsSeenBy(*object, *viewer)) {
            object->cameras.InsertSorted(viewer, viewer);
        }
        if (object->cameras.Count() > 0) {
            ++visibleCount;
        }
    }
}
