// KeyArray: the time-sorted, growing array of key records in every
// controller.
//
// Records are kept in ascending order of `time`; equal times are allowed and
// keep the order described at Add. Storage grows by whole steps of
// `growStep` records (256 in every controller): when a record is added to a
// full array, a new block of capacity + growStep records is made, every
// record of it starting at the record type's initial values (so rotation
// records hold identity quaternions), and the records in use are copied
// over. Remove keeps the capacity; only Free gives the storage back.
//
// Index arguments are not checked here: callers pass indices below Count().
// Not thread-safe: an array belongs to one controller, used by one thread.
#pragma once

#include <cstdint>
#include <memory>

// Where an evaluation time falls among the keys (see KeyArray::Search).
struct KeySearch {
    int32_t index; // the last key at or before the time; -1 before the first
    bool exact;    // key `index` has exactly the time searched for
};

template <typename Key>
class KeyArray {
public:
    static constexpr int32_t kGrowStep = 256;

    explicit KeyArray(int32_t growStep = kGrowStep)
        : growStep_(growStep)
    {
    }
    KeyArray(const KeyArray&) = delete;
    KeyArray& operator=(const KeyArray&) = delete;

    // Inserts a copy of `key` carrying `time` at the place InsertionIndex
    // gives, moving the records from there on up by one. Returns the new
    // count.
    int32_t Add(int32_t time, const Key& key);

    // Where Add puts a key with this time. A key whose time equals that of
    // existing keys goes after the last of them when they end the array,
    // at 1 when the first key has the time, and otherwise after whichever
    // equal key the bisection meets.
    int32_t InsertionIndex(int32_t time) const;

    // Moves the records after `index` down by one. Does nothing on an empty
    // array.
    void Remove(int32_t index);

    // Gives the storage back: no records, capacity 0.
    void Free();

    // The last key at or before `time`, for Count() >= 1. A key whose time
    // equals `time` is always reported as exact: the last key if it has that
    // time, else the first if it has it, else whichever the bisection meets.
    KeySearch Search(int32_t time) const;

    Key& At(int32_t index) { return keys_[index]; }
    const Key& At(int32_t index) const { return keys_[index]; }
    // The whole block, `Capacity()` records, of which the first `Count()` are
    // in use; null while nothing is allocated.
    const Key* Data() const { return keys_.get(); }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowStep() const { return growStep_; }

private:
    void Grow();

    std::unique_ptr<Key[]> keys_;
    int32_t capacity_ = 0;
    int32_t growStep_;
    int32_t count_ = 0;
};

template <typename Key>
int32_t KeyArray<Key>::Add(int32_t time, const Key& key)
{
    const int32_t at = InsertionIndex(time);
    if (count_ == capacity_) Grow();
    for (int32_t i = count_; i > at; --i) keys_[i] = keys_[i - 1];
    keys_[at] = key;
    keys_[at].time = time;
    return ++count_;
}

template <typename Key>
int32_t KeyArray<Key>::InsertionIndex(int32_t time) const
{
    if (count_ == 0) return 0;
    if (keys_[count_ - 1].time <= time) return count_;
    if (keys_[0].time > time) return 0;
    if (keys_[0].time == time) return 1;
    int32_t lo = 0;
    int32_t hi = count_ - 1;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (keys_[mid].time == time) return mid + 1;
        if (keys_[mid].time < time)
            lo = mid;
        else
            hi = mid;
    }
    return lo + 1;
}

template <typename Key>
void KeyArray<Key>::Remove(int32_t index)
{
    if (count_ == 0) return;
    for (int32_t i = index; i + 1 < count_; ++i) keys_[i] = keys_[i + 1];
    --count_;
}

template <typename Key>
void KeyArray<Key>::Free()
{
    keys_.reset();
    capacity_ = 0;
    count_ = 0;
}

template <typename Key>
KeySearch KeyArray<Key>::Search(int32_t time) const
{
    const int32_t last = count_ - 1;
    if (keys_[last].time < time) return {last, false};
    if (keys_[last].time == time) return {last, true};
    if (keys_[0].time > time) return {-1, false};
    if (keys_[0].time == time) return {0, true};
    int32_t lo = 0;
    int32_t hi = last;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (keys_[mid].time < time)
            lo = mid;
        else if (keys_[mid].time == time)
            return {mid, true};
        else
            hi = mid;
    }
    return {lo, false};
}

template <typename Key>
void KeyArray<Key>::Grow()
{
    const int32_t newCapacity = capacity_ + growStep_;
    // make_unique value-initialises: every record starts at the record
    // type's initial values, identity quaternions included.
    std::unique_ptr<Key[]> block = std::make_unique<Key[]>(static_cast<size_t>(newCapacity));
    for (int32_t i = 0; i < count_; ++i) block[i] = keys_[i];
    keys_ = std::move(block);
    capacity_ = newCapacity;
}
