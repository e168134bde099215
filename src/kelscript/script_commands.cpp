/*
 * Carries out the engine commands that scripts call. Target and Current read targetScene afresh on
 * each call, so a command acts on whatever scene and object the earlier commands left selected.
 * Without a scene or object to act on, the scene and object commands do nothing, and the message
 * commands then return true. Transform commands change the object first and then call MarkMoved.
 * The others hand over to global engine functions, written with a leading :: because the plain
 * name could find the function of this namespace again.
 */
#include "kelscript/script_commands.h"

#include "kel/geometry/mesh.h"
#include "kel/geometry/mesh_table.h"
#include "kel/kel_base.h"
#include "rpk/rpk.h"

#include <bit>
#include <cstring>

namespace kelscript {
namespace {

// The float nearest 1/255, by its bits, so every build scales colours alike.
const float kByteScale = std::bit_cast<float>(0x3B808081u);

Scene* Target()
{
    return targetScene;
}

// Null both when no scene is targeted and when the scene has no current object, so callers need
// one test for the two cases.
SceneObject* Current()
{
    return targetScene != nullptr ? targetScene->current : nullptr;
}

// After a transform command: the object and every descendant recompute their
// world matrices at the next update tick.
void MarkMoved(SceneObject& object)
{
    object.dirty = 1;
    // The object itself is marked directly above, so the message starts at its first child.
    if (object.firstChild != nullptr) {
        object.firstChild->SendToAll(kMsgMarkDirty, MessageArgs::None());
    }
}

} // namespace

void CreateScene(const char* name)
{
    ::CreateScene(name);
}

void SelectScene(const char* name)
{
    ::SelectScene(name);
}

void DeleteScene(const char* name)
{
    ::DeleteScene(name);
}

void SetSceneStart(int32_t tick)
{
    if (Scene* scene = Target()) scene->start = tick;
}

void SetSceneEnd(int32_t tick)
{
    if (Scene* scene = Target()) scene->end = tick;
}

// Places the end relative to the start as it stands now: start 200 and length 50 give end 250. A
// later SetSceneStart does not move that end, so the start has to be set first.
void SetSceneLength(int32_t ticks)
{
    // Unsigned addition: a window that wraps is the script's affair, not
    // undefined behaviour.
    if (Scene* scene = Target()) {
        scene->end = static_cast<int32_t>(static_cast<uint32_t>(scene->start) + static_cast<uint32_t>(ticks));
    }
}

// Red sits in the lowest byte: 0x00336699 gives r = 153 / 255 = 0.6, g = 102 / 255 = 0.4 and b =
// 51 / 255 = 0.2. The top byte is ignored and alpha is set to 1.
void SetSceneAmbient(uint32_t color)
{
    Scene* scene = Target();
    if (scene == nullptr) return;
    scene->ambient.r = static_cast<float>(color & 0xFF) * kByteScale;
    scene->ambient.g = static_cast<float>((color >> 8) & 0xFF) * kByteScale;
    scene->ambient.b = static_cast<float>((color >> 16) & 0xFF) * kByteScale;
    scene->ambient.a = 1.0f;
}

void AddObject(int32_t type, const char* name)
{
    if (Scene* scene = Target()) scene->AddObject(type, name);
}

// Makes the last child in the sibling list current: with children A, B and C in that order, C is
// chosen. Without children the current object stays and addAsChild is raised on the scene instead.
void DescendObject()
{
    Scene* scene = Target();
    if (scene == nullptr || scene->current == nullptr) return;
    SceneObject* child = scene->current->firstChild;
    if (child == nullptr) {
        scene->addAsChild = 1;
        return;
    }
    while (child->nextSibling != nullptr) child = child->nextSibling;
    scene->current = child;
}

void AscendObject()
{
    Scene* scene = Target();
    if (scene == nullptr || scene->current == nullptr) return;
    // An object without a parent stays current, so surplus ascends at the top have no effect and
    // current does not become null.
    if (scene->current->parent != nullptr) scene->current = scene->current->parent;
}

void SelectObject(const char* name)
{
    if (Scene* scene = Target()) scene->SelectObject(name);
}

// A missing object counts as success, so false comes only from the object's own handler.
bool SendObjectMessage(int16_t code, MessageArgs args)
{
    SceneObject* object = Current();
    return object == nullptr || object->HandleMessage(code, args);
}

// Starts at the root of the target scene, so the current object plays no part in who is reached.
bool BroadcastMessage(int16_t code, MessageArgs args)
{
    Scene* scene = Target();
    if (scene == nullptr || scene->root == nullptr) return true;
    return scene->root->SendToAll(code, args);
}

bool SendTypeMessage(uint16_t type, int16_t code, MessageArgs args)
{
    Scene* scene = Target();
    if (scene == nullptr || scene->root == nullptr) return true;
    return scene->root->SendToType(type, code, args);
}

void SetObjectString(int32_t code, const char* text)
{
    if (SceneObject* object = Current()) object->SetString(code, text);
}

void SetObjectFloat(int32_t code, float value)
{
    if (SceneObject* object = Current()) object->SetFloat(code, value);
}

void SetObjectInt(int32_t code, uint32_t value)
{
    if (SceneObject* object = Current()) object->SetInt(code, value);
}

void SetObjectX(float x)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    object->position.x = x;
    MarkMoved(*object);
}

void SetObjectY(float y)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    object->position.y = y;
    MarkMoved(*object);
}

void SetObjectZ(float z)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    object->position.z = z;
    MarkMoved(*object);
}

void MoveObject(float dx, float dy, float dz)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    MoveObjectBy(*object, dx, dy, dz);
}

// Adds to the position where SetObjectX and its like replace it: x = 5 moved by 2 gives 7. It
// takes the object as a parameter, so a caller can move one that is not current.
void MoveObjectBy(SceneObject& object, float dx, float dy, float dz)
{
    object.position.x += dx;
    object.position.y += dy;
    object.position.z += dz;
    MarkMoved(object);
}

void SetObjectScale(float x, float y, float z)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    object->scale = Float3{x, y, z};
    MarkMoved(*object);
}

// Replaces the rotation with the quaternion as given, w first; nothing here normalises it.
void SetObjectRotation(float w, float x, float y, float z)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    object->rotation = Quat4{w, x, y, z};
    MarkMoved(*object);
}

// Builds on the rotation the object already has, unlike SetObjectRotation. The object is marked as
// moved even when the turn was the identity.
void RotateObject(float angle, float axisX, float axisY, float axisZ)
{
    SceneObject* object = Current();
    if (object == nullptr) return;
    // Rotate turns by exactly the identity below its 0.001 tolerance.
    object->rotation.Rotate(angle, axisX, axisY, axisZ);
    MarkMoved(*object);
}

void FindMaterial(const char* name)
{
    ::CreateMaterial(name);
}

void LoadMaterial(const char* name)
{
    ::LoadMaterial(name);
}

void CreateMesh(int32_t type, const char* name)
{
    ::CreateMesh(type, name);
}

void SelectMesh(const char* name)
{
    ::SelectMesh(name);
}

void SetMeshData(int32_t code, MessageArgs args)
{
    ::SetMeshData(code, reinterpret_cast<const char*>(args.data));
}

void SetMeshValue(int32_t code, uint32_t value)
{
    ::SetMeshValue(code, value);
}

bool SendMeshMessage(int16_t code, MessageArgs args)
{
    // This code is accepted without being passed on, so the caller sees success and the mesh
    // functions see nothing.
    if (code == kMeshCommandAttachMirror) {
        return true;
    }
    // The call below receives the pointer without the size, so a load needs its NUL found inside
    // the record first. A null record or one without a NUL returns false and sends nothing.
    if (code == kMeshCommandLoad && (args.data == nullptr || std::memchr(args.data, '\0', args.size) == nullptr)) {
        return false;
    }
    ::SendMeshMessage(code, args.data);
    // Says only that the message was passed on; no result of the mesh call is looked at.
    return true;
}

void AddSearchPath(const char* path)
{
    ::AddSearchPath(path);
}

void FreeSearchPath(const char* path)
{
    ::FreeSearchPath(path);
}

} // namespace kelscript
