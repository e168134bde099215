// Velocity and spin of a scene object, and its velocity in world terms.
#include "kel/objects/scene_object.h"

#include <vector>

void SceneObject::SetVelocity(Float3 v)
{
    velocity = v;
    motionChanged = 1;
    if (firstChild != nullptr) {
        firstChild->SendToAll(kMsgMotionChanged, MessageArgs::None());
    }
}

void SceneObject::SetSpin(const Quat4& q)
{
    spin = q;
    motionChanged = 1;
    if (firstChild != nullptr) {
        firstChild->SendToAll(kMsgMotionChanged, MessageArgs::None());
    }
}

Float3 SceneObject::AbsoluteVelocity()
{
    // The objects from this one up to the first with a clean cache (or the
    // top), filled from the top down: the recursive definition, without
    // recursion, since a tree may be deep.
    std::vector<SceneObject*> stale;
    SceneObject* o = this;
    while (o != nullptr && o->motionChanged != 0) {
        stale.push_back(o);
        o = o->parent;
    }
    Float3 above = o != nullptr ? o->absoluteVelocity : Float3{0, 0, 0};
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        SceneObject& object = **it;
        if (object.parent == nullptr) {
            object.absoluteVelocity = object.velocity;
        } else {
            object.absoluteVelocity = Float3{above.x + object.velocity.x, above.y + object.velocity.y,
                                             above.z + object.velocity.z};
        }
        object.motionChanged = 0;
        above = object.absoluteVelocity;
    }
    return absoluteVelocity;
}
