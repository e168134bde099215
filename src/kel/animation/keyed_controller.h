// KeyedController: the part that all twelve controllers share, over one
// KeyArray of their key record type.
//
// It implements the key operations, LoadKeys and the evaluation frame. For
// n keys and the time t, Evaluate finds the last key i at or before t
// (KeyArray::Search) and writes
//   - key n - 1's value when i = n - 1 (t at or after the last key),
//   - key i's value when key i has exactly the time t,
//   - key 0's value when i = -1 (t before the first key),
//   - otherwise Interpolate (key i, key i + 1, s), with the fraction
//     s = (t - time(i)) / (time(i + 1) - time(i)) in single precision,
//     0 < s < 1.
// An interval whose two keys share a time is therefore never interpolated.
// A concrete controller supplies GetControllerType and Interpolate, and TCB
// controllers Prepare.
#pragma once

#include "kel/animation/controller.h"
#include "kel/animation/key_array.h"
#include "kel/animation/script_keys.h"

#include <cstdint>
#include <cstring>

template <typename Key>
class KeyedController : public Controller {
public:
    void Evaluate(int32_t time, void* value, uint32_t valueSize) const override;
    int32_t GetEndTime() const override;
    int32_t AddKey(int32_t time, const void* key) override;
    void GetKey(int32_t index, void* key) const override;
    void SetKey(int32_t index, const void* key) override;
    void RemoveKey(int32_t index) override;
    int32_t GetKeyCount() const override { return keys_.Count(); }
    int32_t LoadKeys(const uint8_t* block, uint32_t available) override;

    // The storage itself, for inspection.
    const KeyArray<Key>& Keys() const { return keys_; }

protected:
    // Writes the value between keys `from` and `to` at fraction s, 0 < s < 1,
    // into `value`, which holds one whole value of the key's kind.
    virtual void Interpolate(const Key& from, const Key& to, float s, void* value) const = 0;

    bool Contains(int32_t index) const { return index >= 0 && index < keys_.Count(); }

    KeyArray<Key> keys_;

private:
    using Value = decltype(Key::value);
    static void WriteValue(const Value& v, void* value, uint32_t valueSize)
    {
        std::memcpy(value, &v, valueSize < sizeof v ? valueSize : sizeof v);
    }
};

template <typename Key>
void KeyedController<Key>::Evaluate(int32_t time, void* value, uint32_t valueSize) const
{
    const int32_t n = keys_.Count();
    if (n == 0) return;
    const KeySearch found = keys_.Search(time);
    if (found.index == n - 1) {
        WriteValue(keys_.At(n - 1).value, value, valueSize);
    } else if (found.exact) {
        WriteValue(keys_.At(found.index).value, value, valueSize);
    } else if (found.index == -1) {
        WriteValue(keys_.At(0).value, value, valueSize);
    } else {
        const Key& from = keys_.At(found.index);
        const Key& to = keys_.At(found.index + 1);
        // Differences in 64 bits: two int32 times may lie further apart than
        // an int32 holds.
        const double elapsed = static_cast<double>(static_cast<int64_t>(time) - from.time);
        const double span = static_cast<double>(static_cast<int64_t>(to.time) - from.time);
        Value between;
        Interpolate(from, to, static_cast<float>(elapsed / span), &between);
        WriteValue(between, value, valueSize);
    }
}

template <typename Key>
int32_t KeyedController<Key>::GetEndTime() const
{
    return keys_.Count() == 0 ? 0 : keys_.At(keys_.Count() - 1).time;
}

template <typename Key>
int32_t KeyedController<Key>::AddKey(int32_t time, const void* key)
{
    return keys_.Add(time, *static_cast<const Key*>(key));
}

template <typename Key>
void KeyedController<Key>::GetKey(int32_t index, void* key) const
{
    if (Contains(index)) *static_cast<Key*>(key) = keys_.At(index);
}

template <typename Key>
void KeyedController<Key>::SetKey(int32_t index, const void* key)
{
    if (!Contains(index)) return;
    Key& target = keys_.At(index);
    const int32_t time = target.time;
    target = *static_cast<const Key*>(key);
    target.time = time;
}

template <typename Key>
void KeyedController<Key>::RemoveKey(int32_t index)
{
    if (Contains(index)) keys_.Remove(index);
}

template <typename Key>
int32_t KeyedController<Key>::LoadKeys(const uint8_t* block, uint32_t available)
{
    if (block == nullptr || available < 4) return 0;
    const int32_t count = ReadScriptInt32(block);
    const uint32_t recordSize = kScriptKeySize<Key>;
    static_assert(kScriptKeySize<Key> > 0, "every key record type has a script layout");
    const int32_t size = ScriptBlockSize(count, recordSize, available);
    if (size == 0) return 0;
    keys_.Free();
    for (int32_t i = 0; i < count; ++i) {
        Key key;
        ReadScriptKey(block + 4 + static_cast<size_t>(i) * recordSize, key);
        keys_.Add(key.time, key);
    }
    return size;
}
