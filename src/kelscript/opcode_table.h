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
    kInt,       // signed 32-bit (times in 5 ms ticks)
    kShort,     // only the low 16 bits are used (message codes, types)
    kFloat,     // the bits of a single-precision value
    kColor,     // 0x00BBGGRR
    kString,    // data reference to a NUL-terminated string
    kRecord,    // data reference to argument words (a message's, a mesh's)
    kCount,     // opcode 0: number of records
    kArray,     // opcode 0: data offset of the first record
    kStride,    // opcode 0: bytes from one record to the next
};

struct OpcodeInfo {
    uint16_t opcode;
    std::string_view command; // the engine command it calls
    uint8_t wordCount;        // words the handler reads
    std::array<ArgKind, 4> args;
};

inline constexpr uint16_t kOpcodeEnd = 27;

inline constexpr std::array<OpcodeInfo, 35> kOpcodeTable{{
    {0, "SendObjectMessages", 4, {ArgKind::kCount, ArgKind::kArray, ArgKind::kStride, ArgKind::kShort}},
    {4, "CreateScene", 1, {ArgKind::kString}},
    {5, "SetSceneStart", 1, {ArgKind::kInt}},
    {6, "SetSceneEnd", 1, {ArgKind::kInt}},
    {7, "SelectScene", 1, {ArgKind::kString}},
    {9, "AddObject", 2, {ArgKind::kInt, ArgKind::kString}},
    {10, "DescendObject", 0, {}},
    {11, "AscendObject", 0, {}},
    {12, "SendObjectMessage", 2, {ArgKind::kShort, ArgKind::kRecord}},
    {13, "SendTypeMessage", 3, {ArgKind::kShort, ArgKind::kShort, ArgKind::kRecord}},
    {14, "BroadcastMessage", 2, {ArgKind::kShort, ArgKind::kRecord}},
    {15, "SetObjectInt", 2, {ArgKind::kInt, ArgKind::kInt}},
    {16, "SetObjectFloat", 2, {ArgKind::kInt, ArgKind::kFloat}},
    {17, "SetObjectString", 2, {ArgKind::kInt, ArgKind::kString}},
    {21, "SetObjectX", 1, {ArgKind::kFloat}},
    {22, "SetObjectY", 1, {ArgKind::kFloat}},
    {23, "SetObjectZ", 1, {ArgKind::kFloat}},
    {24, "SetObjectRotation", 4, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {25, "MoveObject", 3, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {26, "SetObjectScale", 3, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {27, "End", 0, {}},
    {28, "FindMaterial", 1, {ArgKind::kString}},
    {29, "LoadMaterial", 1, {ArgKind::kString}},
    {30, "CreateMesh", 2, {ArgKind::kInt, ArgKind::kString}},
    {31, "SelectMesh", 1, {ArgKind::kString}},
    {32, "SetMeshData", 2, {ArgKind::kInt, ArgKind::kRecord}},
    {33, "SetObjectFloat", 2, {ArgKind::kInt, ArgKind::kFloat}},
    {34, "SetMeshValue", 2, {ArgKind::kInt, ArgKind::kInt}},
    {35, "SendMeshMessage", 2, {ArgKind::kShort, ArgKind::kRecord}},
    {36, "RotateObject", 4, {ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat, ArgKind::kFloat}},
    {37, "SetSceneLength", 1, {ArgKind::kInt}},
    {38, "SetSceneAmbient", 1, {ArgKind::kColor}},
    {39, "AddSearchPath", 1, {ArgKind::kString}},
    {40, "FreeSearchPath", 1, {ArgKind::kString}},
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
