// script_commands.h: the engine commands that compiled scripts call.
//
// Each opcode of a script (opcode_table.h) calls one of these with its
// decoded arguments. They act on the global targetScene (scene_globals.h)
// and on that scene's `current` object, which the tree commands move:
//   - scene commands: a new or selected target scene, its window on the
//     timeline and its ambient colour;
//   - tree commands: objects added in pre-order (add, descend into the
//     current object, add its children, ascend again);
//   - message and property commands on the current object or the whole tree;
//   - transform commands, which write the current object's fields directly
//     and mark it and its descendants dirty so the next update tick
//     recomputes their world matrices;
//   - materials: created or loaded into the global material table;
//   - mesh commands on the mesh table's current mesh;
//   - the resource library's search paths.
// A scene or object command without a target scene, and an object command
// without a current object, does nothing.
//
// Message arguments are outside input: the message commands return false
// when an object refuses the arguments it was given (a key block the data
// does not hold, for example), so the interpreter can report the script
// that sent them. Every other result is true, including "nothing to do".
//
// Content errors that the scene detects (an unknown object type, a missing
// object name) end the program through FatalError.
//
// Thread rules: called by the one thread that runs scripts; nothing locked.
#pragma once

#include "kel/objects/message_args.h"

#include <cstdint>

class SceneObject;

namespace kelscript {

// ---- scenes ----

// A new scene that becomes the target (main or overlay list, by
// addToOverlays).
void CreateScene(const char* name);
// The target becomes the scene of that name, or null when none has it.
void SelectScene(const char* name);
// Unlinks and destroys the scene of that name (used by the loading phase).
void DeleteScene(const char* name);
void SetSceneStart(int32_t tick);
void SetSceneEnd(int32_t tick);
// end = start + ticks (wrapping, as 32-bit script arithmetic does).
void SetSceneLength(int32_t ticks);
// ambient = the bytes RR, GG, BB of 0x00BBGGRR, each times the float nearest
// 1/255; alpha 1. The top byte is ignored.
void SetSceneAmbient(uint32_t color);

// ---- the object tree ----

// A new object of `type` after `current` (as its child after DescendObject);
// it becomes `current`. An unknown type is fatal.
void AddObject(int32_t type, const char* name);
// `current` becomes its last child; without children, the next AddObject
// adds a child instead.
void DescendObject();
// `current` becomes its parent, if it has one.
void AscendObject();
// `current` = the object of that name; a missing name is fatal.
void SelectObject(const char* name);

// ---- messages and properties ----

// current.HandleMessage (code, args).
bool SendObjectMessage(int16_t code, MessageArgs args);
// The root, every descendant, the later top-level objects and theirs.
bool BroadcastMessage(int16_t code, MessageArgs args);
// As BroadcastMessage, to the objects whose type number is `type`.
bool SendTypeMessage(uint16_t type, int16_t code, MessageArgs args);
void SetObjectString(int32_t code, const char* text);
void SetObjectFloat(int32_t code, float value);
void SetObjectInt(int32_t code, uint32_t value);

// ---- transforms of the current object ----

void SetObjectX(float x);
void SetObjectY(float y);
void SetObjectZ(float z);
void MoveObject(float dx, float dy, float dz);
// MoveObject's step on a given object, for the shell's own moves.
void MoveObjectBy(SceneObject& object, float dx, float dy, float dz);
void SetObjectScale(float x, float y, float z);
// Taken as given: not normalised.
void SetObjectRotation(float w, float x, float y, float z);
// rotation = rotation (x) the turn by `angle` radians about the axis; an
// angle below 0.001 in magnitude leaves the rotation as it was.
void RotateObject(float angle, float axisX, float axisY, float axisZ);

// ---- materials ----

// CreateMaterial(name): the material of that name, or a free or new record.
void FindMaterial(const char* name);
// LoadMaterial(name): the record filled from the material file of that name;
// a missing or broken file is fatal.
void LoadMaterial(const char* name);

// ---- meshes (the mesh table's current mesh) ----

// A new mesh of `type` named `name`, which becomes the current mesh.
void CreateMesh(int32_t type, const char* name);
// The current mesh = the mesh of that name, loaded from its file if needed.
void SelectMesh(const char* name);
// The current mesh's SetStringParam (code, the data at `args`).
void SetMeshData(int32_t code, MessageArgs args);
// The current mesh's SetIntParam (code, value).
void SetMeshValue(int32_t code, uint32_t value);
// The current mesh's Command (code, the data at `args`). Code 0 (load) takes
// the mesh file's name from the data: false, with nothing done, when the
// data holds no NUL-terminated name. Code 3 (attach a mirror) hands the mesh
// an object, which script data cannot name: it is ignored.
bool SendMeshMessage(int16_t code, MessageArgs args);

// ---- resource search paths ----

void AddSearchPath(const char* path);
void FreeSearchPath(const char* path);

} // namespace kelscript
