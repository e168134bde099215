/*
 * Translates between the symbolic names used in scripts and the engine's numbers, and describes
 * the key rows of animation controllers. Each table serves both directions: one lookup scans it by
 * name and another by number, so an entry added once works both ways. When a name is not found,
 * NamesOf and Suggest can turn the same table into a spelling hint. The controller functions at
 * the end work from the type number alone and use the tables only to word a message. Nothing here
 * changes after the tables are built.
 */
#include "names.h"

#include "kel/kel_vocabulary.h"

#include <algorithm>

namespace tsbc {

namespace {

// Brings constants of different integer types to the unsigned form the tables store. The 64-bit
// parameter takes signed and unsigned 32-bit values without loss, and a negative one wraps modulo
// 2^32: -1 becomes 4294967295.
constexpr uint32_t U(int64_t v)
{
    return static_cast<uint32_t>(v);
}

// The light.kind entry of the parameter table keeps a pointer to this list, so it must live as
// long as the program, as it does at namespace scope.
const std::vector<NamedValue> kLightKinds = {
    {"directional", U(kLightDirectional)},
    {"point", U(kLightPoint)},
    {"spot", U(kLightSpot)},
};

} // namespace

// The table is built on the first call, which C++ guarantees happens once even with several
// threads, and it is then shared by reference. The names are views of string literals, so views
// and pointers handed out by the lookups stay valid.
const NameTable& ObjectTypeNames()
{
    static const NameTable table = {
        {"group", kObjectTypeGroup}, {"light", kObjectTypeLight},     {"camera", kObjectTypeCamera},
        {"mesh", kObjectTypeMesh},   {"emitter", kObjectTypeEmitter},
    };
    return table;
}

const NameTable& ObjectMessageNames()
{
    static const NameTable table = {
        {"show", U(kMsgShow)},
        {"hide", U(kMsgHide)},
        {"toggle-visible", U(kMsgToggleVisible)},
        {"mark-dirty", U(kMsgMarkDirty)},
        {"motion-changed", U(kMsgMotionChanged)},
        {"register-light", U(kMsgRegisterLight)},
        {"evaluate-controllers", U(kMsgEvaluateControllers)},
        {"apply-view", U(kMsgApplyView)},
        {"apply-projection", U(kMsgApplyProjection)},
        {"aspect-from-viewport", U(kMsgAspectFromViewport)},
        {"load-projection", U(kMsgLoadProjection)},
        {"create-controller", U(kMsgCreateController)},
        {"load-controller", U(kMsgLoadController)},
        {"delete-controller", U(kMsgDeleteController)},
    };
    return table;
}

// Several names, such as emitter.count, are also in the parameter table, where they stand for a
// parameter code and not a slot. A lookup therefore has to use the table that fits the command's
// argument.
const NameTable& ControllerSlotNames()
{
    // Slots 1006, 1009, 1012 and 1013 of an emitter hold controllers whose
    // values take no part in emission; they are written as numbers.
    static const NameTable table = {
        {"position", kSlotPosition},
        {"rotation", kSlotRotation},
        {"scale", kSlotScale},
        {"opacity", kSlotOpacity},
        {"emitter.emitting", kSlotEmitting},
        {"emitter.count", kSlotCount},
        {"emitter.count-spread", kSlotCountSpread},
        {"emitter.speed", kSlotSpeed},
        {"emitter.speed-spread", kSlotSpeedSpread},
        {"emitter.jitter", kSlotJitter},
        {"emitter.spin-spread", kSlotSpinSpread},
        {"emitter.particle-life", kSlotParticleLife},
        {"emitter.fade", kSlotFade},
        {"emitter.fade-extra", kSlotFadeExtra},
    };
    return table;
}

// KeyColumns and KeyValuesAreInts sort these same types by their value. A type added only here
// would get the lone column time and count as not integer.
const NameTable& ControllerTypeNames()
{
    static const NameTable table = {
        {"tcb-float", kControllerTcbFloat},         {"tcb-vector", kControllerTcbVector},
        {"tcb-rotation", kControllerTcbRotation},   {"linear-float", kControllerLinearFloat},
        {"linear-vector", kControllerLinearVector}, {"linear-rotation", kControllerLinearRotation},
        {"linear-int", kControllerLinearInt},       {"tcb-int", kControllerTcbInt},
        {"step-int", kControllerStepInt},           {"step-float", kControllerStepFloat},
        {"step-vector", kControllerStepVector},     {"step-rotation", kControllerStepRotation},
    };
    return table;
}

const NameTable& MeshTypeNames()
{
    // Any other number makes a plain mesh too.
    static const NameTable table = {{"plain", kMeshTypePlain},
                                    {"indexed", kMeshTypeIndexed},
                                    {"flat-mirror", kMeshTypeFlatMirror}};
    return table;
}

const NameTable& MeshMessageNames()
{
    // load: from the mesh file named by the argument; compile and release:
    // the display list; attach-mirror: a flat mirror to a scene object.
    static const NameTable table = {
        {"load", kMeshCommandLoad},
        {"compile", kMeshCommandCompileList},
        {"release", kMeshCommandReleaseList},
        {"attach-mirror", kMeshCommandAttachMirror},
    };
    return table;
}

const NameTable& MeshValueNames()
{
    // color: packed RGBA, byte 0 red; material: a material table index.
    static const NameTable table = {{"color", kMeshParamColor}, {"material", kMeshParamMaterial}};
    return table;
}

const std::vector<ParamName>& ParamNames()
{
    using K = ParamKind;
    // Fields left out take their defaults: no value names and not a colour. Colour entries spell
    // out nullptr only to reach the flag behind it.
    static const std::vector<ParamName> table = {
        {"object.color", K::kInt, U(kIntColor), nullptr, true},
        {"object.background", K::kInt, U(kIntBackground)},
        {"object.material", K::kInt, U(kIntMaterial)},
        {"object.animated", K::kInt, U(kIntAnimated)},
        {"object.lit", K::kInt, U(kIntLit)},

        {"camera.fov", K::kFloat, U(kCameraFovY)},
        {"camera.aspect", K::kFloat, U(kCameraAspect)},
        {"camera.near", K::kFloat, U(kCameraNear)},
        {"camera.far", K::kFloat, U(kCameraFar)},
        {"camera.use-target", K::kInt, U(kCameraUseTarget)},
        {"camera.target", K::kString, U(kCameraTargetName)},
        {"camera.viewport-width", K::kInt, U(kCameraViewportWidth)},
        {"camera.viewport-height", K::kInt, U(kCameraViewportHeight)},

        {"light.kind", K::kInt, U(kLightKind), &kLightKinds},
        {"light.diffuse", K::kInt, U(kLightDiffuse), nullptr, true},
        {"light.specular", K::kInt, U(kLightSpecular), nullptr, true},
        {"light.spot-exponent", K::kFloat, U(kLightSpotExponent)},
        {"light.spot-cutoff", K::kFloat, U(kLightSpotCutoff)},
        {"light.constant-attenuation", K::kFloat, U(kLightConstantAttenuation)},
        {"light.linear-attenuation", K::kFloat, U(kLightLinearAttenuation)},
        {"light.quadratic-attenuation", K::kFloat, U(kLightQuadraticAttenuation)},

        {"mesh.name", K::kString, U(kMeshObjectMeshName)},

        {"emitter.particle-mesh", K::kString, U(kEmitterParticleMesh)},
        {"emitter.emitting", K::kInt, U(kEmitterEmitting)},
        {"emitter.interval", K::kInt, U(kEmitterInterval)},
        {"emitter.count", K::kFloat, U(kEmitterCount)},
        {"emitter.count-spread", K::kFloat, U(kEmitterCountSpread)},
        {"emitter.speed", K::kFloat, U(kEmitterSpeed)},
        {"emitter.speed-spread", K::kFloat, U(kEmitterSpeedSpread)},
        {"emitter.jitter", K::kFloat, U(kEmitterJitter)},
        {"emitter.particle-life", K::kInt, U(kEmitterLife)},
        {"emitter.spin-spread", K::kFloat, U(kEmitterSpinSpread)},
        {"emitter.fade", K::kFloat, U(kEmitterFade)},
        {"emitter.fade-extra", K::kFloat, U(kEmitterFadeExtra)},
        {"emitter.mesh-hidden", K::kInt, U(kEmitterMeshHidden)},
    };
    return table;
}

// The optional keeps an unknown name apart from a name whose value is 0. The comparison is exact,
// including case.
std::optional<uint32_t> FindValue(const NameTable& table, std::string_view name)
{
    for (const NamedValue& entry : table) {
        if (entry.name == name) return entry.value;
    }
    return std::nullopt;
}

// Scans in table order, so if two names shared a number the earlier entry would be the one
// written. An empty result tells the caller to fall back to the number.
std::string_view NameOf(const NameTable& table, uint32_t value)
{
    for (const NamedValue& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return {};
}

const ParamName* FindParam(std::string_view name)
{
    for (const ParamName& entry : ParamNames()) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Kind and code are matched together, so the same number under another kind is not mistaken for
// this parameter.
const ParamName* FindParam(ParamKind kind, uint32_t code)
{
    for (const ParamName& entry : ParamNames()) {
        if (entry.kind == kind && entry.code == code) return &entry;
    }
    return nullptr;
}

namespace {

// Counts the single-character insertions, deletions and replacements that turn one text into the
// other, keeping one row of the usual table instead of all of it. Before row[j] is overwritten,
// its old value is saved as the diagonal for the next column. For lod and load the last row is 3 2
// 1 1 1, so the distance is 1.
size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t substitute = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

// For positon, 7 characters long, the limit is 2; position differs by one letter and is offered. A
// 12-character name allows 4 edits.
std::string Suggest(std::string_view name, const std::vector<std::string_view>& candidates)
{
    std::string_view best;
    size_t bestDistance = 0;
    // Only near misses are offered, at most a third of the name's length
    // apart (2 edits for short names). A candidate whose length differs by
    // more cannot be one, so it costs no distance: a huge word is compared
    // with nothing.
    const size_t limit = std::max<size_t>(2, name.size() / 3);
    for (std::string_view candidate : candidates) {
        const size_t apart = name.size() > candidate.size() ? name.size() - candidate.size()
                                                            : candidate.size() - name.size();
        if (apart > limit) continue;
        size_t d = EditDistance(name, candidate);
        // An empty best means that no candidate has been measured yet. The strict comparison keeps
        // the earlier candidate on a tie, so table order decides.
        if (best.empty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    if (best.empty() || bestDistance > limit) return {};
    return std::string(best);
}

// The views refer to the table's own text, so no names are copied.
std::vector<std::string_view> NamesOf(const NameTable& table)
{
    std::vector<std::string_view> names;
    for (const NamedValue& entry : table) names.push_back(entry.name);
    return names;
}

std::string ControllerMisfit(uint32_t slot, uint32_t type)
{
    const uint32_t room = ::ControllerSlotSize(slot);
    const uint32_t size = ControllerValueSize(static_cast<int32_t>(type));
    // A slot size of 0 means there is nothing to compare with, and a type size of 0 passes as
    // small enough. Only a value larger than its slot is reported: 12 bytes into a slot of 4 would
    // be, 4 into 12 would not.
    if (room == 0 || size <= room) return {};
    const std::string_view slotName = NameOf(ControllerSlotNames(), slot);
    // A slot without a name, such as 1006, appears in the message as its number.
    return "controller type " + std::string(NameOf(ControllerTypeNames(), type)) + " writes " + std::to_string(size) +
           " bytes, but slot " + (slotName.empty() ? std::to_string(slot) : std::string(slotName)) + " holds " +
           std::to_string(room);
}

uint32_t KeyRecordSize(uint32_t controllerType)
{
    return ScriptKeyRecordSize(static_cast<int32_t>(controllerType));
}

// Unknown types give false, the same answer as for float, vector and rotation types.
bool KeyValuesAreInts(uint32_t controllerType)
{
    return controllerType == kControllerLinearInt || controllerType == kControllerTcbInt ||
           controllerType == kControllerStepInt;
}

// Linear and step types share their columns, while the TCB types put five shaping columns between
// the time and the value. A tcb-vector row thus has nine columns, time, five for shaping and x y
// z, and a rotation starts its value with w.
std::string KeyColumns(uint32_t controllerType)
{
    // The leading space separates this text from the time column it is appended to.
    static constexpr std::string_view kTcb = " tension continuity bias easeOut easeIn";
    std::string columns = "time";
    switch (controllerType) {
    case kControllerLinearFloat:
    case kControllerLinearInt:
    case kControllerStepInt:
    case kControllerStepFloat:
        return columns + " value";
    case kControllerLinearVector:
    case kControllerStepVector:
        return columns + " x y z";
    case kControllerLinearRotation:
    case kControllerStepRotation:
        return columns + " w x y z";
    case kControllerTcbFloat:
    case kControllerTcbInt:
        return columns + std::string(kTcb) + " value";
    case kControllerTcbVector:
        return columns + std::string(kTcb) + " x y z";
    case kControllerTcbRotation:
        return columns + std::string(kTcb) + " w x y z";
    default:
        return columns;
    }
}

} // namespace tsbc
