// Controller: an animation track that writes one property of a scene object
// for a given time.
//
// A controller holds time-sorted keys and, asked for a time t (the scene's
// local time in 5 ms ticks), writes the value for t through a pointer to the
// property: 4 bytes (int32 or float), 12 (Float3) or 16 (Quat4) by the
// controller's value kind, and never more than the caller says the property
// holds. With keys, every controller writes
//   - the first key's value before the first key,
//   - the last key's value at or after the last key,
//   - a key's value exactly at that key's time,
//   - between two keys, a value interpolated with its own method (step,
//     linear or TCB spline).
// It never loops or extrapolates. A controller without keys writes nothing
// and leaves the property as it was.
//
// The base class is the interface only and answers every operation with
// nothing or zero; the concrete controllers of controller_factory.h derive
// from it. The virtual operations are declared in their fixed slot order.
//
// Key records are passed as untyped pointers: each controller reads and
// writes its own record type (key_records.h), and the caller must pass that
// type. Index arguments outside [0, GetKeyCount()) make GetKey, SetKey and
// RemoveKey do nothing.
//
// Lifecycle: created empty by CreateController, filled by LoadKeys followed
// by Prepare, evaluated while its object lives, destroyed with its object.
// Keys changed through AddKey, SetKey or RemoveKey do not update a TCB
// controller's spline data until the next Prepare.
//
// Not thread-safe: a controller is loaded and evaluated by the one thread
// that owns its object.
#pragma once

#include <cstdint>

class Controller {
public:
    // The type code 0 to 11 (see controller_factory.h).
    virtual int32_t GetControllerType() const = 0;
    virtual ~Controller();

    // Writes the value for `time` into `value`, at most `valueSize` bytes of
    // it: a value larger than the property (a rotation on a float) gives its
    // leading bytes, a smaller one (a float on a Float3) writes only its own
    // (the x). Writes nothing without keys.
    virtual void Evaluate(int32_t time, void* value, uint32_t valueSize) const;
    // The time of the last key; 0 without keys.
    virtual int32_t GetEndTime() const;
    // Inserts a copy of `key` carrying `time` in time order; returns the new
    // key count. The record's own time field is ignored.
    virtual int32_t AddKey(int32_t time, const void* key);
    // Copies key `index`, every field, into `key`.
    virtual void GetKey(int32_t index, void* key) const;
    // Overwrites every field of key `index` but its time with those of `key`;
    // the key keeps its time and its place.
    virtual void SetKey(int32_t index, const void* key);
    // Removes key `index`, closing the gap; the storage is kept.
    virtual void RemoveKey(int32_t index);
    virtual int32_t GetKeyCount() const;
    // Derives the spline data of a TCB controller from its keys; step and
    // linear controllers have none.
    virtual void Prepare();
    // Replaces all keys by those of a script key block of `available` bytes
    // (see script_keys.h). Returns the bytes read, 4 + N * R, or 0 for a
    // block it refuses, in which case the keys are unchanged.
    virtual int32_t LoadKeys(const uint8_t* block, uint32_t available);

protected:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
};
