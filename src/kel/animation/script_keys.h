// Script key blocks: the keys that a compiled script hands to
// Controller::LoadKeys.
//
// A block is little-endian and packed, with no header beyond the count:
//   offset 0   int32 N, the number of records
//   offset 4   N records of R bytes, in any time order
// Every field of a record is 4 bytes; the layout depends on the controller:
//
//   types        R   fields
//   3 6 8 9      8   time, value (float for 3 and 9, int32 for 6 and 8)
//   4 10        16   time, x, y, z
//   5 11        20   time, w, x, y, z
//   0 7         28   time, tension, continuity, bias, easeOut, easeIn,
//                    value (float for 0, int32 for 7)
//   1           36   time, the five TCB floats, x, y, z
//   2           40   time, the five TCB floats, w, x, y, z
//
// Values are taken as they are (a quaternion is not normalised). The fields
// a record has in memory but not in the block (tangents, controls) keep
// their initial values (key_records.h).
//
// The block is outside input, so LoadKeys also takes the number of bytes the
// script's data holds from the block on, and refuses (result 0, keys left as
// they were) a block shorter than its 4-byte count, or one whose N > 0 needs
// 4 + N * R bytes beyond those available (or beyond what the int32 result
// can report). N <= 0 is a valid, empty block of 4 bytes.
#pragma once

#include "kel/animation/key_records.h"
#include "kel/kel_vocabulary.h"

#include <cstdint>

// Bytes of one script record for each key type.
template <typename Key>
inline constexpr uint32_t kScriptKeySize = 0;
template <>
inline constexpr uint32_t kScriptKeySize<ScalarKey> = kScriptKeyScalarSize;
template <>
inline constexpr uint32_t kScriptKeySize<VectorKey> = kScriptKeyVectorSize;
template <>
inline constexpr uint32_t kScriptKeySize<RotationKey> = kScriptKeyRotationSize;
template <>
inline constexpr uint32_t kScriptKeySize<TcbScalarKey> = kScriptKeyTcbScalarSize;
template <>
inline constexpr uint32_t kScriptKeySize<TcbVectorKey> = kScriptKeyTcbVectorSize;
template <>
inline constexpr uint32_t kScriptKeySize<TcbRotationKey> = kScriptKeyTcbRotationSize;

// The little-endian int32 at `bytes` (any alignment).
int32_t ReadScriptInt32(const uint8_t* bytes);

// Fills the script fields of `key` from one record of kScriptKeySize<Key>
// bytes; the other fields are left as they are.
void ReadScriptKey(const uint8_t* record, ScalarKey& key);
void ReadScriptKey(const uint8_t* record, VectorKey& key);
void ReadScriptKey(const uint8_t* record, RotationKey& key);
void ReadScriptKey(const uint8_t* record, TcbScalarKey& key);
void ReadScriptKey(const uint8_t* record, TcbVectorKey& key);
void ReadScriptKey(const uint8_t* record, TcbRotationKey& key);

// How many bytes a block of `count` records of `recordSize` bytes takes, or
// 0 when `available` bytes do not hold it or the size does not fit an int32.
// A count of 0 or less takes the 4 bytes of the count alone.
int32_t ScriptBlockSize(int32_t count, uint32_t recordSize, uint32_t available);
