#include "kel/objects/scene_object.h"

#include "kel/animation/controller_factory.h"
#include "kel/engine_shell.h"
#include "kel/materials/material_table.h"
#include "kel/objects/hex_name.h"
#include "kel/scene/scene.h"

#include <cmath>
#include <cstdint>
#include <vector>

bool debugDisplay = false;

namespace {

constexpr float kTolerance = 0.001f;

// Takes `object` out of its scene and destroys it; an object that no scene
// holds is simply destroyed.
void RemoveFromScene(SceneObject* object)
{
    if (object->scene != nullptr) {
        object->scene->RemoveObject(object);
    } else {
        delete object;
    }
}

SceneObject* LastChild(const SceneObject& object)
{
    SceneObject* child = object.firstChild;
    while (child != nullptr && child->nextSibling != nullptr) {
        child = child->nextSibling;
    }
    return child;
}

// Destroys every descendant of `top`: the children from the last to the
// first (the predecessor of a child is taken before that child goes), each
// taken out of its scene, then its own children the same way, then the
// child itself, so children always go before their parent. The walk keeps
// its own stack, so a tree of any depth is torn down in constant stack: an
// object is deleted only once it has no children left, and its destructor
// then has nothing to descend into.
void DestroyDescendants(SceneObject* top)
{
    struct Open {
        SceneObject* object;
        SceneObject* next; // the child of `object` to destroy next
    };
    std::vector<Open> open{{top, LastChild(*top)}};
    while (!open.empty()) {
        Open& entry = open.back();
        SceneObject* child = entry.next;
        if (child == nullptr) {
            SceneObject* done = entry.object;
            open.pop_back();
            if (done != top) {
                delete done;
            }
            continue;
        }
        entry.next = child->prevSibling;
        if (child->scene != nullptr) {
            child->scene->TakeOutObject(child);
        }
        open.push_back({child, LastChild(*child)});
    }
}

// The pre-order walk behind SendToAll and SendToType: an object, then its
// first child's walk, then its next sibling's walk. Each link is read at the
// moment the recursive form would read it, so handlers see the same tree.
template <typename Visit>
bool WalkPreOrder(SceneObject* start, Visit visit)
{
    bool ok = true;
    std::vector<SceneObject*> pending; // objects whose next sibling is still due
    SceneObject* object = start;
    while (object != nullptr) {
        ok = visit(*object) && ok;
        if (object->firstChild != nullptr) {
            pending.push_back(object);
            object = object->firstChild;
            continue;
        }
        object = object->nextSibling;
        while (object == nullptr && !pending.empty()) {
            object = pending.back()->nextSibling;
            pending.pop_back();
        }
    }
    return ok;
}

} // namespace

SceneObject::SceneObject(SceneObject* parentObject)
    : parent(parentObject)
{
    for (float& weight : lightWeights) {
        weight = kNoLightWeight;
    }
}

ControllerSlot SceneObject::GetControllerSlot(uint32_t code)
{
    switch (code) {
    case kSlotPosition:
        return SlotFor(positionController, position);
    case kSlotRotation:
        return SlotFor(rotationController, rotation);
    case kSlotScale:
        return SlotFor(scaleController, scale);
    case kSlotOpacity:
        return SlotFor(opacityController, opacity);
    default:
        return ControllerSlot{};
    }
}

uint16_t SceneObject::GetType() const
{
    return kObjectTypeGroup;
}

void SceneObject::SetString(int32_t, const char*) {}

void SceneObject::SetFloat(int32_t, float) {}

void SceneObject::SetInt(int32_t code, uint32_t value)
{
    switch (code) {
    case kIntColor:
        color = UnpackColor(value);
        break;
    case kIntBackground:
        pass = 1;
        lit = 0;
        break;
    case kIntMaterial:
        SetMaterial(static_cast<int32_t>(value));
        break;
    case kIntAnimated:
        animated = static_cast<int32_t>(value);
        break;
    case kIntLit:
        lit = static_cast<int32_t>(value);
        break;
    default:
        break;
    }
}

float SceneObject::GetFloat(int32_t) const
{
    return 0.0f;
}

int32_t SceneObject::GetInt(int32_t code) const
{
    switch (code) {
    case kIntMaterial:
        return material;
    case kIntAnimated:
        return animated;
    case kIntLit:
        return lit;
    default:
        return 0;
    }
}

bool SceneObject::HandleMessage(int16_t code, MessageArgs args)
{
    switch (code) {
    case kMsgShow:
        visible = 1;
        return true;
    case kMsgHide:
        visible = 0;
        return true;
    case kMsgToggleVisible:
        visible = visible != 0 ? 0 : 1;
        return true;
    case kMsgMarkDirty:
        dirty = 1;
        return true;
    case kMsgMotionChanged:
        motionChanged = 1;
        return true;
    case kMsgEvaluateControllers:
        EvaluateControllers();
        return true;
    case kMsgCreateController: {
        if (!args.Has(2)) {
            return false;
        }
        const uint32_t slotCode = args.Word(0);
        const ControllerSlot slot = GetControllerSlot(slotCode);
        if (!slot.Exists()) {
            return true;
        }
        std::unique_ptr<Controller> controller = CreateController(static_cast<int32_t>(args.Word(1)));
        if (controller == nullptr) {
            FatalError(std::string(kWrongControllerType) + ": " + std::to_string(static_cast<int32_t>(args.Word(1))));
        }
        // The new controller takes the slot; the earlier one is destroyed.
        *slot.controller = std::move(controller);
        if (slotCode == kSlotOpacity) {
            pass = 3;
        }
        return true;
    }
    case kMsgLoadController: {
        if (!args.Has(1)) {
            return false;
        }
        const ControllerSlot slot = GetControllerSlot(args.Word(0));
        if (!slot.Exists() || *slot.controller == nullptr) {
            return true;
        }
        Controller& controller = **slot.controller;
        const MessageArgs block = args.From(1);
        if (controller.LoadKeys(block.data, block.size) == 0) {
            return false;
        }
        controller.Prepare();
        return true;
    }
    case kMsgDeleteController: {
        if (!args.Has(1)) {
            return false;
        }
        const ControllerSlot slot = GetControllerSlot(args.Word(0));
        if (slot.Exists()) {
            slot.controller->reset();
        }
        return true;
    }
    default:
        return true;
    }
}

bool SceneObject::SendToType(uint16_t type, int16_t code, MessageArgs args)
{
    return WalkPreOrder(this, [&](SceneObject& object) {
        return object.GetType() != type || object.HandleMessage(code, args);
    });
}

bool SceneObject::SendToAll(int16_t code, MessageArgs args)
{
    return WalkPreOrder(this, [&](SceneObject& object) { return object.HandleMessage(code, args); });
}

SceneObject::~SceneObject()
{
    // Children from the last to the first; each unlinks itself from us.
    if (firstChild != nullptr) {
        DestroyDescendants(this);
    }

    if (nextSibling != nullptr) {
        nextSibling->prevSibling = prevSibling;
    }
    if (prevSibling != nullptr) {
        prevSibling->nextSibling = nextSibling;
    } else if (parent != nullptr) {
        parent->firstChild = nextSibling;
    }

    Material& held = GetMaterial(material);
    if (held.userCount > 0) {
        --held.userCount;
    }
    opacityController.reset();
    rotationController.reset();
    scaleController.reset();
    positionController.reset();
}

void SceneObject::Draw() {}

void SceneObject::OnTransformChanged() {}

void SceneObject::PostUpdate() {}

void SceneObject::DrawGizmo() {}

void SceneObject::SetName(const char* text)
{
    if (text != nullptr) {
        name = text;
        return;
    }
    name = HexName(reinterpret_cast<uintptr_t>(this));
}

void SceneObject::SetMaterial(int32_t index)
{
    Material& previous = GetMaterial(material);
    if (previous.userCount > 0) {
        --previous.userCount;
    }
    material = index;
    ++GetMaterial(material).userCount;
}

void SceneObject::AddChild(SceneObject* child)
{
    if (child == nullptr) {
        child = new SceneObject(this);
        child->scene = scene;
    }
    while (child->prevSibling != nullptr) {
        child = child->prevSibling;
    }
    if (firstChild == nullptr) {
        firstChild = child;
    } else {
        SceneObject* last = firstChild;
        while (last->nextSibling != nullptr) {
            last = last->nextSibling;
        }
        last->nextSibling = child;
        child->prevSibling = last;
    }
    // The earlier children already have this parent.
    for (SceneObject* c = child; c != nullptr; c = c->nextSibling) {
        c->parent = this;
    }
}

void SceneObject::AppendSibling(SceneObject* other)
{
    if (other != nullptr) {
        SceneObject* first = other;
        while (first->prevSibling != nullptr) {
            first = first->prevSibling;
        }
        for (SceneObject* o = first; o != nullptr; o = o->nextSibling) {
            o->parent = parent;
        }
    } else {
        other = new SceneObject(parent);
        other->scene = scene;
    }
    while (other->prevSibling != nullptr) {
        other = other->prevSibling;
    }
    SceneObject* last = this;
    while (last->nextSibling != nullptr) {
        last = last->nextSibling;
    }
    last->nextSibling = other;
    other->prevSibling = last;
}

float SceneObject::SquaredDistanceTo(const SceneObject& other) const
{
    return SquaredDistanceFromSquares(bounds.worldCenter, other.bounds.worldCenter, bounds.worldCenterSquared,
                                      other.bounds.worldCenterSquared);
}

void SceneObject::EvaluateControllers()
{
    if (animated == 0) {
        return;
    }
    const int32_t t = scene != nullptr ? scene->localTime : 0;
    SceneObject::GetControllerSlot(kSlotPosition).Evaluate(t);
    SceneObject::GetControllerSlot(kSlotRotation).Evaluate(t);
    SceneObject::GetControllerSlot(kSlotScale).Evaluate(t);
    if (positionController != nullptr || rotationController != nullptr || scaleController != nullptr) {
        dirty = 1;
        if (firstChild != nullptr) {
            firstChild->SendToAll(kMsgMarkDirty, MessageArgs::None());
        }
    }
}

void SceneObject::UpdateTree()
{
    // Each sibling list is taken in full before any of its members is
    // updated (as the recursion reads every next link first) and handled from
    // its last member to its first; a member's children are pushed after it
    // was updated, so they follow it before the member's previous sibling.
    std::vector<SceneObject*> stack;
    for (SceneObject* o = this; o != nullptr; o = o->nextSibling) {
        stack.push_back(o);
    }
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        if (!object->UpdateSelf()) {
            continue; // removed, and its children with it
        }
        for (SceneObject* c = object->firstChild; c != nullptr; c = c->nextSibling) {
            stack.push_back(c);
        }
    }
}

bool SceneObject::UpdateSelf()
{
    if (moving == 0 && motionChanged != 0) {
        motionChanged = 0;
        if (std::fabs(velocity.x) >= kTolerance || std::fabs(velocity.y) >= kTolerance ||
            std::fabs(velocity.z) >= kTolerance || std::fabs(spin.w - 1.0f) >= kTolerance ||
            std::fabs(spin.x) >= kTolerance || std::fabs(spin.y) >= kTolerance || std::fabs(spin.z) >= kTolerance) {
            moving = 1;
        }
    }
    if (moving != 0) {
        position.Set(position.x + velocity.x, position.y + velocity.y, position.z + velocity.z);
        rotation.Multiply(spin);
        rotation.Normalize();
        dirty = 1;
    }

    if (transient != 0 && scene != nullptr && birthTime > scene->time) {
        RemoveFromScene(this);
        return false;
    }

    if (lifeTicks != 0) {
        --lifeTicks;
        if (lifeTicks <= 0) {
            RemoveFromScene(this);
            return false;
        }
        if (std::fabs(fadeRate) >= kTolerance) {
            float alpha = color.a + fadeRate;
            if (alpha > 1.0f) {
                alpha = 1.0f;
                pass = 2;
            } else if (alpha >= 0.0f) {
                pass = 3;
            } else if (transient != 0) {
                RemoveFromScene(this);
                return false;
            } else {
                alpha = 0.0f;
            }
            color.a = alpha;
        }
    }

    worldChanged = dirty != 0 ? 1 : 0;
    UpdateTransform();
    return true;
}

void SceneObject::UpdateTransform()
{
    if (dirty == 0) {
        return;
    }
    Matrix44 local = ComposeTRS(position, scale, rotation);
    if (parent != nullptr) {
        local.Multiply(parent->world);
    }
    world = local;
    cameras.ClearCount();
    Float3 center = bounds.center;
    center.TransformPoint(world);
    bounds.worldCenter = center;
    bounds.worldCenterSquared = Float3{center.x * center.x, center.y * center.y, center.z * center.z};
    OnTransformChanged();
}

void SceneObject::FinishUpdate()
{
    if (dirty != 0 && lit != 0) {
        RelightAll();
    }
    PostUpdate();
    dirty = 0;
}
