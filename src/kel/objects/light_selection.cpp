// Per-object light selection: the four strongest lights of each lit object,
// ranked by their attenuation at the object's bounding sphere.
#include "kel/objects/light.h"
#include "kel/objects/scene_object.h"
#include "kel/scene/scene.h"

#include <cmath>

namespace {

bool IsRegistered(const Scene* scene, const Light* light)
{
    if (scene == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < scene->lights.Count(); ++i) {
        if (scene->lights.At(static_cast<int32_t>(i)) == light) {
            return true;
        }
    }
    return false;
}

} // namespace

SceneObject::LightWeighting SceneObject::LightWeight(const Light& light) const
{
    if (light.kind == kLightDirectional) {
        return {0.0f, true};
    }
    float d = std::sqrt(SquaredDistanceFromSquares(bounds.worldCenter, light.bounds.worldCenter,
                                                   bounds.worldCenterSquared, light.bounds.worldCenterSquared)) -
              bounds.radius;
    if (d < 0) {
        d = 0;
    }
    // GL's attenuation denominator at the nearest point of the sphere.
    const float weight = light.quadraticAttenuation * d * d + light.linearAttenuation * d + light.constantAttenuation;
    return {weight, weight < kNoLightWeight};
}

void SceneObject::OfferLight(Light* light, float weight)
{
    if (light == nullptr || light->GetType() != kObjectTypeLight || light->visible == 0) {
        return;
    }
    if (weight < 0) {
        const LightWeighting computed = LightWeight(*light);
        if (!computed.significant) {
            return;
        }
        weight = computed.weight;
    }
    constexpr int last = kActiveLights - 1;
    if (weight >= lightWeights[last]) {
        return;
    }
    // After every entry of at most this weight: equal weights keep their order.
    int at = 0;
    while (at < last && lightWeights[at] <= weight) {
        ++at;
    }
    for (int i = last; i > at; --i) {
        lights[i] = lights[i - 1];
        lightWeights[i] = lightWeights[i - 1];
    }
    lights[at] = light;
    lightWeights[at] = weight;
}

float SceneObject::RemoveLight(const Light* light)
{
    for (int k = 0; k < kLightSlots && lights[k] != nullptr; ++k) {
        if (lights[k] != light) {
            continue;
        }
        const float weight = lightWeights[k];
        for (int i = k; i < kActiveLights - 1; ++i) {
            lights[i] = lights[i + 1];
            lightWeights[i] = lightWeights[i + 1];
        }
        if (k < kActiveLights) {
            lights[kActiveLights - 1] = nullptr;
            lightWeights[kActiveLights - 1] = kNoLightWeight;
        } else {
            lights[k] = nullptr;
            lightWeights[k] = kNoLightWeight;
        }
        return weight;
    }
    return -1.0f;
}

void SceneObject::RelightAll()
{
    for (int i = 0; i < kLightSlots; ++i) {
        lights[i] = nullptr;
        lightWeights[i] = kNoLightWeight;
    }
    if (scene == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < scene->lights.Count(); ++i) {
        OfferLight(static_cast<Light*>(scene->lights.At(static_cast<int32_t>(i))), -1.0f);
    }
}

void SceneObject::RelightFor(Light* light)
{
    // The other entries are current, so only this light's own rank can
    // change -- unless it lost strength or vanished, in which case a light
    // outside the list may now deserve its place and the list is rebuilt.
    const float old = RemoveLight(light);
    const LightWeighting now = LightWeight(*light);
    const bool canRank = now.significant && light->visible != 0;
    if (old >= 0) {
        if (canRank && now.weight <= old) {
            OfferLight(light, now.weight);
        } else {
            RelightAll();
        }
    } else if (canRank && IsRegistered(scene, light)) {
        OfferLight(light, now.weight);
    }
}
