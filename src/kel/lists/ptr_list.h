// PtrList: the engine's growable array of borrowed pointers, and SortedList,
// its ordered form found by binary search.
//
// The lists never own their elements: they hold pointers that belong to
// someone else and never delete them. The capacity grows by a fixed number
// of slots (`growth`: 128 for object lists and sorted lists in general, 8 for
// a scene's lights); the array beneath it is replaced only when the capacity
// outgrows it, by one at least twice as large, so appending stays linear
// however long the list. RemoveAt and ClearCount keep the capacity, Clear
// frees the array.
//
// A sorted list orders its elements by Compare (element, key), which the
// concrete list defines: ValueList (pointers by value) here, and the
// scene's NameList (objects by name) and RenderList (objects of a render
// pass) in scene/. Search is SortedSearch
// (common/sorted_search.h), shared with the resource library: the last
// element first, then the first, and only then bisection, so among equal
// keys it finds whichever it meets first; InsertSorted puts a new element
// after the one Search returns.
//
// Not thread-safe: a list is used by one thread at a time.
#pragma once

#include <cstdint>

class PtrList {
public:
    static constexpr uint32_t kDefaultGrowth = 128;

    explicit PtrList(uint32_t growth = kDefaultGrowth)
        : growth_(growth)
    {
    }
    virtual ~PtrList();
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Room for `newCapacity` slots holding the first `count` pointers: a new
    // array (of at least twice the old one's slots) when the present one is
    // too small.
    virtual void Reserve(uint32_t newCapacity);

    // Appends; returns the new element's index.
    int32_t Add(void* element);
    // Moves the elements after `index` down one place; the capacity stays.
    void RemoveAt(int32_t index);
    // Forgets the elements, keeping the array.
    void ClearCount() { count_ = 0; }
    // Frees the array.
    void Clear();

    void* At(int32_t index) const { return items_[index]; }
    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t Growth() const { return growth_; }

protected:
    // Makes room for one more element.
    void Grow();

    void** items_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t growth_;
    uint32_t count_ = 0;
    uint32_t allocated_ = 0; // slots of `items_`, at least `capacity_`
};

class SortedList : public PtrList {
public:
    using PtrList::PtrList;

    // Negative when `element` orders before `key`, 0 when equal, positive after.
    virtual int32_t Compare(const void* element, const void* key) const = 0;

    // The index of an element equal to `key` (Found() then true), or of the
    // last element ordering before it (-1: none), within [lo, hi].
    int32_t Search(const void* key, int32_t lo, int32_t hi);
    // The index of an element equal to `key`, or -1.
    int32_t Find(const void* key);
    // Stores `element` after the index Search gives for `key`; returns its index.
    int32_t InsertSorted(void* element, const void* key);

    // Whether the last Search matched exactly.
    bool Found() const { return found_; }

private:
    bool found_ = false;
};
