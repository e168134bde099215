// GrowArray: the geometry's growable array, which grows by index.
//
// Using an index at or beyond the capacity raises the capacity by `kStep`
// elements until the index fits (keeping the old elements, new ones zero);
// using an index at or beyond the count raises the count to index + 1. Both
// reading (At) and writing grow, so any index that reaches an array must have
// been checked by whoever took it from outside input: the array itself
// accepts every index up to what memory allows.
//
// SetCount shortens or lengthens the used part without touching the
// capacity, so a reload can start again from index 0.
//
// Not thread-safe: one thread writes an array while nobody reads it.
#pragma once

#include <cstdint>
#include <vector>

template <typename T, uint32_t kStep>
class GrowArray {
public:
    static constexpr uint32_t kGrowthStep = kStep;

    T& At(uint32_t index)
    {
        if (index >= capacity_) {
            uint64_t wanted = (static_cast<uint64_t>(index) / kStep + 1) * kStep;
            capacity_ = static_cast<uint32_t>(wanted);
            items_.resize(capacity_, T{});
        }
        if (index >= count_) {
            count_ = index + 1;
        }
        return items_[index];
    }

    // Reads without growing; `index` must be below Count().
    const T& operator[](uint32_t index) const { return items_[index]; }
    T& operator[](uint32_t index) { return items_[index]; }

    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    bool Empty() const { return count_ == 0; }

    // Sets the used part to `count` elements; growing follows the steps.
    void SetCount(uint32_t count)
    {
        if (count == 0) {
            count_ = 0;
            return;
        }
        if (count > count_ || count > capacity_) {
            At(count - 1);
        }
        count_ = count;
    }

    const T* Data() const { return items_.data(); }
    T* Data() { return items_.data(); }

private:
    std::vector<T> items_;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
};
