/*
 * Decodes little-endian script key blocks into key records. KeyedController::LoadKeys reads the
 * count with ReadScriptInt32, has ScriptBlockSize compare the whole block with the bytes
 * available, and then calls ReadScriptKey for each record. That order matters, because the readers
 * here check no bounds.
 */
#include "kel/animation/script_keys.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace {

uint32_t ReadBits(const uint8_t* bytes)
{
    // Shifting the bytes together makes the result independent of the host's byte order and of
    // alignment: 01 02 00 00 gives 1 + 512 = 513. Each byte is made unsigned first, so a top byte
    // of 128 or more is not shifted into an int's sign bit.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

float ReadFloat(const uint8_t* bytes)
{
    return std::bit_cast<float>(ReadBits(bytes));
}

ScalarValue ReadScalar(const uint8_t* bytes)
{
    // The bits are kept as they are; the controller decides whether they
    // are an int32 or a float.
    return std::bit_cast<ScalarValue>(ReadBits(bytes));
}

Float3 ReadFloat3(const uint8_t* bytes)
{
    return {ReadFloat(bytes), ReadFloat(bytes + 4), ReadFloat(bytes + 8)};
}

Quat4 ReadQuat4(const uint8_t* bytes)
{
    return {ReadFloat(bytes), ReadFloat(bytes + 4), ReadFloat(bytes + 8), ReadFloat(bytes + 12)};
}

// time, tension, continuity, bias, easeOut, easeIn: the 24 bytes that open
// every TCB record. Returns the bytes read.
template <typename Key>
uint32_t ReadTcbHeader(const uint8_t* record, Key& key)
{
    key.time = ReadScriptInt32(record);
    key.tension = ReadFloat(record + 4);
    key.continuity = ReadFloat(record + 8);
    key.bias = ReadFloat(record + 12);
    key.easeOut = ReadFloat(record + 16);
    key.easeIn = ReadFloat(record + 20);
    return 24;
}

} // namespace

int32_t ReadScriptInt32(const uint8_t* bytes)
{
    return std::bit_cast<int32_t>(ReadBits(bytes));
}

void ReadScriptKey(const uint8_t* record, ScalarKey& key)
{
    key.time = ReadScriptInt32(record);
    key.value = ReadScalar(record + 4);
}

void ReadScriptKey(const uint8_t* record, VectorKey& key)
{
    key.time = ReadScriptInt32(record);
    key.value = ReadFloat3(record + 4);
}

void ReadScriptKey(const uint8_t* record, RotationKey& key)
{
    key.time = ReadScriptInt32(record);
    key.value = ReadQuat4(record + 4);
}

void ReadScriptKey(const uint8_t* record, TcbScalarKey& key)
{
    // The header call fills the time and the five floats and returns 24, the offset at which the
    // value starts.
    key.value = ReadScalar(record + ReadTcbHeader(record, key));
}

void ReadScriptKey(const uint8_t* record, TcbVectorKey& key)
{
    key.value = ReadFloat3(record + ReadTcbHeader(record, key));
}

void ReadScriptKey(const uint8_t* record, TcbRotationKey& key)
{
    key.value = ReadQuat4(record + ReadTcbHeader(record, key));
}

int32_t ScriptBlockSize(int32_t count, uint32_t recordSize, uint32_t available)
{
    if (available < 4) return 0;
    // The result is 4, not 0, so LoadKeys accepts the block and frees the old keys. It also keeps
    // a negative count out of the unsigned cast below.
    if (count <= 0) return 4;
    // In 64 bits the product cannot wrap. Three records of 16 bytes give 52, so 51 available bytes
    // yield 0.
    const uint64_t size = 4 + static_cast<uint64_t>(count) * recordSize;
    if (size > available || size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(size);
}
