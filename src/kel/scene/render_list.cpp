/*
 * Orders the objects of a pass: in pass 3 by distance from the viewer, farthest first, otherwise
 * by texture and then material, so that objects sharing them lie side by side. A negative result
 * ranks the element before the key.
 */
#include "kel/scene/render_list.h"

#include "kel/materials/material_table.h"
#include "kel/math/int_truncation.h"
#include "kel/objects/camera.h"

namespace {

int32_t CompareFarToNear(const Camera* viewer, const SceneObject& e, const SceneObject& k)
{
    if (viewer == nullptr) {
        return 0; // no camera to measure from: keep the insertion order
    }
    const float a = viewer->SquaredDistanceTo(e);
    const float b = viewer->SquaredDistanceTo(k);
    const float ta = e.bounds.radiusSquared;
    const float tb = k.bounds.radiusSquared;
    // A sphere that holds the camera counts as lying at its radius.
    float result;
    if (b < tb && a < ta) {
        result = b - a;
    } else if (b < tb) {
        // Only k's sphere holds the camera: with tb 25, b 4 and a 9 the result is 16, so k ranks
        // first though its centre is nearer.
        result = tb - a;
    } else if (a < ta) {
        result = b - ta;
    } else {
        result = b - a;
    }
    // Differences below 1 become 0, a tie.
    return TruncateToInt32(result);
}

int32_t CompareByTextureThenMaterial(const SceneObject& e, const SceneObject& k)
{
    const int32_t te = GetMaterial(e.material).textureIndex;
    const int32_t tk = GetMaterial(k.material).textureIndex;
    if (te == tk) {
        return e.material - k.material;
    }
    return te - tk;
}

} // namespace

int32_t RenderList::Compare(const void* element, const void* key) const
{
    const auto& e = *static_cast<const SceneObject*>(element);
    const auto& k = *static_cast<const SceneObject*>(key);
    return pass_ == 3 ? CompareFarToNear(viewer_, e, k) : CompareByTextureThenMaterial(e, k);
}
