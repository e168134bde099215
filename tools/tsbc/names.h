// Symbolic names of the numbers that scripts pass to the engine: object
// types, parameter codes (scoped by class, e.g. "camera.fov"), message codes,
// controller slots and types, mesh types and values.
//
// The numbers come from the engine's own headers (objects/scene_object.h,
// camera.h, light.h, mesh_object.h, particle_emitter.h, geometry/mesh.h,
// animation/controller_factory.h), as the opcodes come from opcode_table.h.
//
// Every lookup is by exact name; Suggest offers the nearest name of a table
// for an error message. Tables are constant data: any thread may read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsbc {

// What kind of value a parameter code takes, i.e. which setter it belongs to.
enum class ParamKind : uint8_t { kInt, kFloat, kString };

struct NamedValue {
    std::string_view name;
    uint32_t value;
};

struct ParamName {
    std::string_view name;
    ParamKind kind;
    uint32_t code;
    // Names for the values of an int parameter (e.g. light kinds), if any.
    const std::vector<NamedValue>* values = nullptr;
    // An int parameter that holds a packed colour (byte 0 red ... byte 3 alpha).
    bool isColor = false;
};

// One table of names, in the order its entries are listed.
using NameTable = std::vector<NamedValue>;

const NameTable& ObjectTypeNames();
const NameTable& ObjectMessageNames(); // SendObjectMessage, SendTypeMessage, BroadcastMessage
const NameTable& ControllerSlotNames();
const NameTable& ControllerTypeNames();
const NameTable& MeshTypeNames();    // CreateMesh
const NameTable& MeshMessageNames(); // SendMeshMessage
const NameTable& MeshValueNames();   // SetMeshValue
const std::vector<ParamName>& ParamNames();

std::optional<uint32_t> FindValue(const NameTable& table, std::string_view name);
// The first name of `value` in the table, or empty.
std::string_view NameOf(const NameTable& table, uint32_t value);

const ParamName* FindParam(std::string_view name);
const ParamName* FindParam(ParamKind kind, uint32_t code);

// The closest of `candidates` to `name` when it is close enough to be a
// likely typo, else empty.
std::string Suggest(std::string_view name, const std::vector<std::string_view>& candidates);
std::vector<std::string_view> NamesOf(const NameTable& table);

// Why a controller of `type` does not fit `slot` (its value is larger than
// the slot's field), or empty when it fits or either number is unknown. A
// smaller value fits: a float controller on position writes x.
std::string ControllerMisfit(uint32_t slot, uint32_t type);

// Bytes of one script key record for a controller type, 0 for an unknown type.
uint32_t KeyRecordSize(uint32_t controllerType);
// Whether the value columns of a controller type's keys are integers.
bool KeyValuesAreInts(uint32_t controllerType);
// The column names of a controller type's key rows, e.g. "time x y z".
std::string KeyColumns(uint32_t controllerType);

} // namespace tsbc
