// SceneObject: the base of everything a scene holds, a group node that draws
// nothing.
//
// Scripts drive objects through integer codes: typed parameter setters and
// getters and a numbered message; a derived class handles its own codes and
// passes the rest to its base. An object owns its children (first-child and
// doubly linked sibling links) and its controllers; it refers to its scene,
// its parent, its lights and the cameras that see it by raw pointer, and to
// its material by table index.
//
// Per tick the scene runs SendToAll (6) on its root (controllers), UpdateTree
// on the root (motion, particle life and fade, world matrices) and
// FinishUpdate on every object of its table (light selection, PostUpdate);
// an object marks a change by `dirty`, and the scene follows a moved camera
// or light (its sight, its ranking) itself.
// The walks over the tree are iterative, so a top level of thousands of
// particles does not exhaust the stack; they visit objects in the order of
// the recursive definitions given at each operation.
//
// Not thread-safe: an object is built by the thread that runs the scripts and
// afterwards updated and drawn by the frame loop.
#pragma once

#include "kel/animation/controller.h"
#include "kel/kel_vocabulary.h"
#include "kel/lists/value_list.h"
#include "kel/materials/texture_binding.h"
#include "kel/math/bounds.h"
#include "kel/math/color4.h"
#include "kel/math/kel_math.h"
#include "kel/objects/controller_slot.h"
#include "kel/objects/message_args.h"

#include <cstdint>
#include <memory>
#include <string>

class Scene;
class Light;

class SceneObject {
public:
    static constexpr int kLightSlots = 8;
    static constexpr int kActiveLights = 4;
    static constexpr float kNoLightWeight = 256.0f;

    explicit SceneObject(SceneObject* parent = nullptr);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // ---- virtual operations, in their slot order ----

    // The slot of a controller slot code (its controller, the field it
    // writes and the field's size), or a slot that does not exist for a code
    // this class lacks.
    virtual ControllerSlot GetControllerSlot(uint32_t code);
    virtual uint16_t GetType() const;
    virtual void SetString(int32_t code, const char* text);
    virtual void SetFloat(int32_t code, float value);
    virtual void SetInt(int32_t code, uint32_t value);
    virtual float GetFloat(int32_t code) const;
    virtual int32_t GetInt(int32_t code) const;
    // Handles one message. Returns false only when the code needs argument
    // words (or a key block) that `args` does not hold; nothing is changed
    // then. Codes a class does not know are ignored and return true.
    virtual bool HandleMessage(int16_t code, MessageArgs args);
    // This object, its descendants and its later siblings with theirs, each
    // object before its children and its children before its next sibling;
    // only objects whose type equals `type`. False when any handler refused
    // its arguments.
    virtual bool SendToType(uint16_t type, int16_t code, MessageArgs args);
    // As SendToType, to every object.
    virtual bool SendToAll(int16_t code, MessageArgs args);
    // Destroys the children (last to first, each taken out of the scene's
    // table first), unlinks this object from its siblings and parent, and
    // releases the material, the cameras and the controllers.
    virtual ~SceneObject();
    virtual void Draw();
    // Called after `world` changed.
    virtual void OnTransformChanged();
    // Called once per tick after the tree update.
    virtual void PostUpdate();
    // Debug overlays, drawn only while the debug-display switch is on.
    virtual void DrawDebug();
    virtual void DrawGizmo();

    // ---- non-virtual operations ----

    // A heap copy of `text`; null names the object after its own address in
    // upper-case hexadecimal.
    void SetName(const char* text);
    const char* GetName() const { return name.c_str(); }
    // Moves the material reference to `index` (use counts of the table).
    void SetMaterial(int32_t index);

    // Appends the whole sibling list of `child` (a new group node when null)
    // after this object's last child.
    void AddChild(SceneObject* child);
    // Joins the sibling list of `other` (a new group node when null) after the
    // last sibling of this object.
    void AppendSibling(SceneObject* other);

    float SquaredDistanceTo(const SceneObject& other) const;

    // Motion (object_motion.cpp). SetVelocity and SetSpin set the per-tick
    // translation and turn and mark the motion of this object and its
    // descendants changed, so that the next update starts moving it.
    void SetVelocity(Float3 v);
    void SetSpin(const Quat4& q);
    // This object's velocity plus its ancestors', as cached in
    // `absoluteVelocity` and computed again only while `motionChanged` is
    // set. The parent's rotation adds nothing: the cache is renewed only
    // when a velocity or spin is set, so a term from a turning parent's
    // rotation would soon be out of date.
    Float3 AbsoluteVelocity();

    // Per-tick update: this object and its later siblings, each sibling list
    // from the last to the first, every object before its children. Objects
    // whose life or fade ends are removed from the scene and destroyed.
    void UpdateTree();
    // Light selection when dirty and lit, PostUpdate, dirty cleared.
    void FinishUpdate();
    // The transform step of the update, alone: when dirty, `world` from
    // position, scale, rotation and the parent's world, the world centre of
    // the bounds, and every camera forgets having seen the object. `dirty`
    // stays set. The rendered textures aim their cameras with it.
    void UpdateTransform();

    // Drawing for the render in progress (the scene's passes hand it down).
    void ClassifyForPass();
    void Render(const RenderState& render);

    // Light selection.
    struct LightWeighting {
        float weight;
        bool significant;
    };
    LightWeighting LightWeight(const Light& light) const;
    // A negative weight: computed here, and an insignificant light is not taken.
    void OfferLight(Light* light, float weight);
    // The removed entry's weight, or -1 when the light is not in the list.
    float RemoveLight(const Light* light);
    void RelightAll();
    void RelightFor(Light* light);

    // ---- fields, in order ----
    std::unique_ptr<Controller> positionController;
    Float3 position{0, 0, 0};
    std::unique_ptr<Controller> scaleController;
    Float3 scale{1, 1, 1};
    std::unique_ptr<Controller> rotationController;
    Quat4 rotation{1, 0, 0, 0};
    Color4 color{1, 1, 1, 1};
    Bounds bounds;
    Scene* scene = nullptr;
    SceneObject* firstChild = nullptr;
    SceneObject* parent = nullptr;
    SceneObject* nextSibling = nullptr;
    SceneObject* prevSibling = nullptr;
    int32_t pass = 2;
    std::string name;
    Matrix44 world = Matrix44::Identity();
    int32_t visible = 1;
    int32_t dirty = 1;
    int32_t colored = 0;
    int32_t material = -1;
    std::unique_ptr<Controller> opacityController;
    float opacity = 1.0f;
    int32_t lit = 0;
    Light* lights[kLightSlots] = {};
    float lightWeights[kLightSlots];
    int32_t animated = 1;
    ValueList cameras;
    int32_t moving = 0;
    int32_t motionChanged = 1;
    Float3 absoluteVelocity{0, 0, 0};
    Float3 velocity{0, 0, 0};
    Quat4 spin{1, 0, 0, 0};
    int32_t transient = 0;
    int32_t birthTime = 0;
    int32_t lifeTicks = 0;
    float fadeRate = 0;
    // Set by each update to whether it recomputed `world`, so that the scene
    // can test a moved object against the cameras that did not move.
    int32_t worldChanged = 0;

private:
    // Motion, life, fade and world matrix of this object alone; false when
    // the object was removed (and destroyed).
    bool UpdateSelf();
    void EvaluateControllers();
};

// The debug-display switch: DrawDebug runs only while it is on. Nothing in the
// program turns it on.
extern bool debugDisplay;
