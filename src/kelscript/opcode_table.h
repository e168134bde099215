// The compiled-script instruction set as data: for every opcode that has a
// handler, the command it calls and the kinds of the argument words it
// reads. The interpreter checks instructions against it and the script
// compiler (tools/tsbc) reads and writes scripts from it, so the two cannot
// disagree.
//
// An instruction is a 16-bit opcode, an 8-bit argCount and argCount 32-bit
// words, little-endian and unaligned. A handler reads its words at fixed
// places after the head whatever argCount says.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class ArgKind : uint8_t {
    kInt,    // signed 32-bit (times in 5 ms ticks)
    kShort,  // only the low 16 bits are used (message codes, types)
    kFloat,  // the bits of a single-precision value
    kColor,  // 0x00BBGGRR
    kString, // data reference to a NUL-terminated string
    kRecord, // data reference to argument words (a message's, a mesh's)
    kCount,  // opcode 0: number of records
    kArray,  // opcode 0: data offset of the first record
    kStride, // opcode 0: bytes from one record to the next
};

struct OpcodeInfo {
    uint16_t opcode;
    std::string_view command; // the engine command it calls
    uint8_t wordCount;        // words the handler reads
    std::array<ArgKind, 4> args;
};

// The opcodes that have a handler. Opcode 33 calls SetObjectFloat as 16 does.
enum Opcode : uint16_t {
    kOpSendObjectMessages = 0,
    kOpCreateScene = 4,
    kOpSetSceneStart = 5,
    kOpSetSceneEnd = 6,
    kOpSelectScene = 7,
    kOpAddObject = 9,
    kOpDescendObject = 10,
    kOpAscendObject = 11,
    kOpSendObjectMessage = 12,
    kOpSendTypeMessage = 13,
    kOpBroadcastMessage = 14,
    kOpSetObjectInt = 15,
    kOpSetObjectFloat = 16,
    kOpSetObjectString = 17,
    kOpSetObjectX = 21,
    kOpSetObjectY = 22,
    kOpSetObjectZ = 23,
    kOpSetObjectRotation = 24,
    kOpMoveObject = 25,
    kOpSetObjectScale = 26,
    kOpEnd = 27,
    kOpFindMaterial = 28,
    kOpLoadMaterial = 29,
    kOpCreateMesh = 30,
    kOpSelectMesh = 31,
    kOpSetMeshData = 32,
    kOpSetObjectFloatAlias = 33,
    kOpSetMeshValue = 34,
    kOpSendMeshMessage = 35,
    kOpRotateObject = 36,
    kOpSetSceneLength = 37,
    kOpSetSceneAmbient = 38,
    kOpAddSearchPath = 39,
    kOpFreeSearchPath = 40,
};

inline constexpr std::array<OpcodeInfo, 35> kOpcodeTable{{
    {kOpSendObjectMessages,
     "SendObjectMessages",
     4,
     {ArgKind::kCount, ArgKind::kArray, ArgKind::kStride, ArgKind::kShort}},
    {kOpCreateScene, "CreateScene", 1, {ArgKind::kString}},
    {kOpSetSceneStart, "SetSceneStart", 1, {ArgKind::kInt}},
    {kOpSetSceneEnd, "SetSceneEnd", 1, {ArgKind::kInt}},
    {kOpSelectScene, "SelectScene", 1, {ArgKind::kString}},
    {kOpAddObject, "AddObject", 2, {ArgKind::kInt, ArgKind::kString}},
    {kOpDescendObject, "DescendObject", 0, {}},
    {kOpAscendObject, "AscendObject", 0, {}},
    {kOpSendObjectMessage, "SendObjectMessage", 2, {ArgKind::kShort, ArgKind::kRecord}},
    {kOpSendTypeMessage, "SendTypeMessage", 3, {ArgKind::kShort, ArgKind::kShort, ArgKind::kRecord}},
    {kOpBroadcastMessage, "BroadcastMessage", 2, {ArgKind::kShort, ArgKind::kRecord}},
    {kOpSetObjectInt, "SetObjectInt", 2, {ArgKind::kInt, ArgKind::kInt}},
    {kOpSetObjectFloat, "SetObjectFloat", 2, {ArgKind::kInt, ArgKind::kFloat}},
    {kOpSetObjectString, "SetObjectString", 2, {ArgKind::kInt, ArgKind::kString}},
    {kOpSetObjectX, "SetObjectX", 1, {ArgKind::kFloat}},
    {kOpSetObjectY, "SetObjectY", 1, {ArgKind::kFloat}},
    {kOpSetObjectZ, "SetObjectZ", 1, {ArgKind::kFloat}},
    {kOpSetObjectRotation,
     "SetObjectRotation",
     4,
     {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {kOpMoveObject, "MoveObject", 3, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {kOpSetObjectScale, "SetObjectScale", 3, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {kOpEnd, "End", 0, {}},
    {kOpFindMaterial, "FindMaterial", 1, {ArgKind::kString}},
    {kOpLoadMaterial, "LoadMaterial", 1, {ArgKind::kString}},
    {kOpCreateMesh, "CreateMesh", 2, {ArgKind::kInt, ArgKind::kString}},
    {kOpSelectMesh, "SelectMesh", 1, {ArgKind::kString}},
    {kOpSetMeshData, "SetMeshData", 2, {ArgKind::kInt, ArgKind::kRecord}},
    {kOpSetObjectFloatAlias, "SetObjectFloat", 2, {ArgKind::kInt, ArgKind::kFloat}},
    {kOpSetMeshValue, "SetMeshValue", 2, {ArgKind::kInt, ArgKind::kInt}},
    {kOpSendMeshMessage, "SendMeshMessage", 2, {ArgKind::kShort, ArgKind::kRecord}},
    {kOpRotateObject, "RotateObject", 4, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {kOpSetSceneLength, "SetSceneLength", 1, {ArgKind::kInt}},
    {kOpSetSceneAmbient, "SetSceneAmbient", 1, {ArgKind::kColor}},
    {kOpAddSearchPath, "AddSearchPath", 1, {ArgKind::kString}},
    {kOpFreeSearchPath, "FreeSearchPath", 1, {ArgKind::kString}},
    {0xFFFF, "", 0, {}}, // sentinel: never an opcode of a handler
}};

// The entry of `opcode`, or nullopt for an opcode without a handler.
constexpr std::optional<OpcodeInfo> FindOpcode(uint16_t opcode)
{
    for (const OpcodeInfo& info : kOpcodeTable) {
        if (info.opcode == opcode && !info.command.empty()) return info;
    }
    return std::nullopt;
}

// The size of the script header in bytes, and where its fields lie.
inline constexpr uint32_t kScriptHeaderSize = 36;
inline constexpr uint32_t kHeaderCodeSize = 8;
inline constexpr uint32_t kHeaderDataSize = 12;
inline constexpr uint32_t kHeaderDataExtra = 16;
inline constexpr uint32_t kHeaderWorkSize = 20;
inline constexpr uint32_t kHeaderCodeOffset = 24;
inline constexpr uint32_t kHeaderDataOffset = 28;
