// kel_vocabulary.h: the numbers a compiled script speaks to the engine in.
//
// Scripts make objects by type number, set their parameters by code, send
// them numbered messages and put controllers of numbered types into numbered
// slots; meshes take codes of their own. Every one of those numbers is
// defined here and only here: the engine's classes handle them, the script
// compiler (tsbc) names them, the capture tool reads them back. The header
// needs nothing else of the engine, so a tool can include it alone.
//
// Codes are per class: a class handles its own and passes the rest to its
// base (SceneObject), so the same number means different things on
// different classes (1000 is a camera's message and an emitter's parameter).
// A code that no class on the way knows is ignored (a getter reads 0).
//
// Also here, as numbers a tool needs without the classes: the bytes of the
// value each controller type writes, of the field each slot holds, and of a
// script key record for each controller type (animation/script_keys.h
// describes the records). The engine's own sizes are checked against them
// by its tests.
#pragma once

#include <cstdint>

// ---- object types (SceneObject::GetType) ----

enum ObjectType : uint16_t {
    kObjectTypeGroup = 0,
    kObjectTypeLight = 1,
    kObjectTypeCamera = 2,
    kObjectTypeMesh = 3,
    kObjectTypeEmitter = 4,
};

// ---- parameter codes (SetInt / SetFloat / SetString and their getters) ----

// Every object's (SetInt / GetInt).
enum ObjectIntCode : int32_t {
    kIntColor = 0,      // packed RGBA, byte 0 red
    kIntBackground = 1, // pass 1, unlit
    kIntMaterial = 4,
    kIntAnimated = 5,
    kIntLit = 6,
};

// A camera's.
enum CameraCode : int32_t {
    kCameraFovY = 3000,       // float, radians
    kCameraAspect = 3001,     // float
    kCameraNear = 3002,       // float
    kCameraFar = 3003,        // float
    kCameraUseTarget = 3004,  // int
    kCameraTargetName = 3005, // string
    kCameraViewportWidth = 3006,
    kCameraViewportHeight = 3007,
};

// A light's kinds (kLightKind).
enum LightKind : int32_t {
    kLightDirectional = 0,
    kLightPoint = 1,
    kLightSpot = 2,
};

// A light's.
enum LightCode : int32_t {
    kLightKind = 2000,                 // int
    kLightDiffuse = 2002,              // int, packed RGBA
    kLightSpecular = 2003,             // int, packed RGBA
    kLightSpotExponent = 2004,         // float, 0..128
    kLightSpotCutoff = 2005,           // float, degrees: 0..90, or 180
    kLightConstantAttenuation = 2006,  // float
    kLightLinearAttenuation = 2007,    // float
    kLightQuadraticAttenuation = 2008, // float
};

// A mesh object's.
enum MeshObjectCode : int32_t {
    kMeshObjectMeshName = 4000, // string: the mesh to show
};

// An emitter's (a mesh object's codes apply too).
enum EmitterCode : int32_t {
    kEmitterParticleMesh = 1000, // SetString: the mesh each particle shows
    kEmitterEmitting = 1001,     // SetInt: non-zero emits
    kEmitterInterval = 1002,     // SetInt: ticks of local time between emissions
    kEmitterCount = 1003,        // SetFloat: particles per emission
    kEmitterCountSpread = 1004,  // SetFloat: up to twice this many more
    kEmitterSpeed = 1005,        // SetFloat: units per tick along the face normal
    kEmitterSpeedSpread = 1006,  // SetFloat: the speed, give or take this
    kEmitterJitter = 1007,       // SetFloat: added to each axis, give or take
    kEmitterLife = 1008,         // SetInt: ticks a particle lives
    kEmitterSpinSpread = 1011,   // SetFloat: radians per tick, give or take
    kEmitterFade = 1012,         // SetFloat: alpha added per tick
    kEmitterFadeExtra = 1013,    // SetFloat: added to the fade
    kEmitterMeshHidden = 1014,   // SetInt: non-zero hides the emitting surface
};

// ---- messages (SceneObject::HandleMessage) ----

// Every object's.
enum ObjectMessage : int16_t {
    kMsgShow = 0,
    kMsgHide = 1,
    kMsgToggleVisible = 2,
    kMsgMarkDirty = 3,
    kMsgMotionChanged = 4,
    kMsgRegisterLight = 5, // a light's
    kMsgEvaluateControllers = 6,
    kMsgCreateController = 2000, // slot, controller type
    kMsgLoadController = 2001,   // slot, then a script key block
    kMsgDeleteController = 2002, // slot
};

// A camera's.
enum CameraMessage : int16_t {
    kMsgApplyView = 1000,       // viewport and view matrix
    kMsgApplyProjection = 1001, // clear colour, clear depth, projection, depth test
    kMsgAspectFromViewport = 1002,
    kMsgLoadProjection = 1003, // projection only
};

// ---- controller slots (SceneObject::GetControllerSlot) ----

// Every object's.
enum ControllerSlotCode : uint32_t {
    kSlotPosition = 0,
    kSlotRotation = 1,
    kSlotScale = 2,
    kSlotOpacity = 3,
};

// An emitter's.
enum EmitterSlot : uint32_t {
    kSlotEmitting = 1000,
    kSlotCount = 1001,
    kSlotCountSpread = 1002,
    kSlotSpeed = 1003,
    kSlotSpeedSpread = 1004,
    kSlotJitter = 1005,
    kSlotSpare1006 = 1006,
    kSlotSpinSpread = 1007,
    kSlotParticleLife = 1008,
    kSlotSpare1009 = 1009,
    kSlotFade = 1010,
    kSlotFadeExtra = 1011,
    kSlotSpare1012 = 1012,
    kSlotSpare1013 = 1013,
};

// Bytes of the field that `slot` animates on an object that has it: 12 for
// position and scale (Float3), 16 for rotation (Quat4), 4 for the opacity
// and every emitter slot; 0 for a code that is no slot.
constexpr uint32_t ControllerSlotSize(uint32_t slot)
{
    switch (slot) {
    case kSlotPosition:
    case kSlotScale:
        return 12;
    case kSlotRotation:
        return 16;
    case kSlotOpacity:
        return 4;
    default:
        return slot >= kSlotEmitting && slot <= kSlotSpare1013 ? 4 : 0;
    }
}

// ---- controller types (kMsgCreateController; animation/controller_factory.h) ----

enum ControllerType : int32_t {
    kControllerTcbFloat = 0,
    kControllerTcbVector = 1,
    kControllerTcbRotation = 2,
    kControllerLinearFloat = 3,
    kControllerLinearVector = 4,
    kControllerLinearRotation = 5,
    kControllerLinearInt = 6,
    kControllerTcbInt = 7,
    kControllerStepInt = 8,
    kControllerStepFloat = 9,
    kControllerStepVector = 10,
    kControllerStepRotation = 11,
};

// The bytes of the value a controller of `type` writes: 4, 12 (Float3) or 16
// (Quat4); 0 for a code that names no controller.
constexpr uint32_t ControllerValueSize(int32_t type)
{
    switch (type) {
    case kControllerTcbFloat:
    case kControllerLinearFloat:
    case kControllerLinearInt:
    case kControllerTcbInt:
    case kControllerStepInt:
    case kControllerStepFloat:
        return 4;
    case kControllerTcbVector:
    case kControllerLinearVector:
    case kControllerStepVector:
        return 12;
    case kControllerTcbRotation:
    case kControllerLinearRotation:
    case kControllerStepRotation:
        return 16;
    default:
        return 0;
    }
}

// Bytes of one record of a script key block, by the record's layout
// (animation/script_keys.h): time and value; time and x, y, z; time and w,
// x, y, z; and each of those with the five TCB fields after the time.
inline constexpr uint32_t kScriptKeyScalarSize = 8;
inline constexpr uint32_t kScriptKeyVectorSize = 16;
inline constexpr uint32_t kScriptKeyRotationSize = 20;
inline constexpr uint32_t kScriptKeyTcbScalarSize = 28;
inline constexpr uint32_t kScriptKeyTcbVectorSize = 36;
inline constexpr uint32_t kScriptKeyTcbRotationSize = 40;

// Bytes of one record of the key block a controller of `type` loads; 0 for
// a code that names no controller.
constexpr uint32_t ScriptKeyRecordSize(int32_t type)
{
    switch (type) {
    case kControllerLinearFloat:
    case kControllerLinearInt:
    case kControllerStepInt:
    case kControllerStepFloat:
        return kScriptKeyScalarSize;
    case kControllerLinearVector:
    case kControllerStepVector:
        return kScriptKeyVectorSize;
    case kControllerLinearRotation:
    case kControllerStepRotation:
        return kScriptKeyRotationSize;
    case kControllerTcbFloat:
    case kControllerTcbInt:
        return kScriptKeyTcbScalarSize;
    case kControllerTcbVector:
        return kScriptKeyTcbVectorSize;
    case kControllerTcbRotation:
        return kScriptKeyTcbRotationSize;
    default:
        return 0;
    }
}

// ---- meshes (CreateMesh, Mesh::SetIntParam / GetIntParam and Mesh::Command) ----

// The mesh classes by type; any other type makes a plain mesh.
enum MeshType : int32_t {
    kMeshTypePlain = 0,
    kMeshTypeIndexed = 1,
    kMeshTypeFlatMirror = 2,
};

// Parameter and command codes.
enum MeshCode : int32_t {
    kMeshParamColor = 0,
    kMeshParamMaterial = 4,
    kMeshCommandLoad = 0,
    kMeshCommandCompileList = 1,
    kMeshCommandReleaseList = 2,
    kMeshCommandAttachMirror = 3,
};
