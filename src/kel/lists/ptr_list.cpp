/*
 * Keeps two sizes apart, the capacity that grows in fixed steps and the slots really allocated, so
 * that most growth only raises a number. Appends and sorted inserts both go through Grow before
 * they write, and sorted finds and inserts share one Search.
 */
#include "kel/lists/ptr_list.h"

#include "common/sorted_search.h"

#include <algorithm>
#include <cstring>

PtrList::~PtrList()
{
    delete[] items_;
}

void PtrList::Reserve(uint32_t newCapacity)
{
    capacity_ = newCapacity;
    if (newCapacity <= allocated_) {
        return;
    }
    // The storage beneath the capacity at least doubles, so n appends copy
    // O(n) pointers in all rather than n / growth whole arrays.
    const uint64_t doubled = 2 * static_cast<uint64_t>(allocated_);
    // With a growth of 128, the 257th append asks for 384 slots and gets 512; the 385th then
    // raises the capacity to 512 without copying.
    const auto slots = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(newCapacity, doubled), UINT32_MAX));
    void** grown = new void*[slots];
    if (count_ > 0) {
        std::memcpy(grown, items_, count_ * sizeof(void*));
    }
    delete[] items_;
    items_ = grown;
    allocated_ = slots;
}

void PtrList::Grow()
{
    if (count_ == capacity_) {
        Reserve(capacity_ + growth_);
    }
}

int32_t PtrList::Add(void* element)
{
    Grow();
    items_[count_] = element;
    return static_cast<int32_t>(count_++);
}

void PtrList::RemoveAt(int32_t index)
{
    if (count_ == 0 || index < 0 || static_cast<uint32_t>(index) >= count_) {
        return;
    }
    std::memmove(items_ + index, items_ + index + 1, (count_ - 1 - static_cast<uint32_t>(index)) * sizeof(void*));
    --count_;
}

void PtrList::Clear()
{
    delete[] items_;
    items_ = nullptr;
    capacity_ = 0;
    // Has to drop with the array: a stale size would make the next Reserve return early with
    // items_ still null.
    allocated_ = 0;
    count_ = 0;
}

int32_t SortedList::Search(const void* key, int32_t lo, int32_t hi)
{
    const SortedSearchResult result = SortedSearch(lo, hi, [&](int32_t i) { return Compare(items_[i], key); });
    found_ = result.found;
    return result.index;
}

int32_t SortedList::Find(const void* key)
{
    if (count_ == 0) {
        return -1;
    }
    int32_t index = Search(key, 0, static_cast<int32_t>(count_) - 1);
    return found_ ? index : -1;
}

int32_t SortedList::InsertSorted(void* element, const void* key)
{
    int32_t index = count_ == 0 ? -1 : Search(key, 0, static_cast<int32_t>(count_) - 1);
    Grow();
    // Search's -1, like that of an empty list, puts the element at 0; after a match it goes behind
    // its equal.
    int32_t at = index + 1;
    std::memmove(items_ + at + 1, items_ + at, (count_ - static_cast<uint32_t>(at)) * sizeof(void*));
    items_[at] = element;
    ++count_;
    return at;
}
