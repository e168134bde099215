// Relighting: a light that moved ranks itself again on every object of the
// scene (each object keeps its own strongest lights, light_selection.cpp).
#include "kel/objects/light.h"
#include "kel/scene/scene.h"

void Scene::RelightObjects(Light* light)
{
    for (uint32_t i = 0; i < objects.Count(); ++i) {
        static_cast<SceneObject*>(objects.At(static_cast<int32_t>(i)))->RelightFor(light);
    }
}
