// RetiringTable: a BlockTable of owned objects whose slots can be given to a
// new object while another thread may still use the old one (the mesh and
// texture tables).
//
// Each slot holds an atomic pointer. Append publishes a new slot; Replace
// swaps a slot's pointer atomically and keeps the object it held, retired,
// unreachable through the table, until Reset: the drawing thread may be
// drawing or binding it at that moment. Objects are constructed whole before
// they are published, so a reader that loads the pointer sees them complete.
//
// Threads: one writer (the thread that runs the scripts) calls Append and
// Replace; any thread may call Count and At. Reset, for tests and tools,
// only while no other thread reads.
#pragma once

#include "kel/lists/block_table.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T, int32_t kBlock>
class RetiringTable {
public:
    static constexpr int32_t kBlockEntries = kBlock;
    static constexpr int32_t kCapacity = BlockTable<std::atomic<T*>, kBlock>::kCapacity;

    RetiringTable() = default;
    ~RetiringTable() { Reset(); }
    RetiringTable(const RetiringTable&) = delete;
    RetiringTable& operator=(const RetiringTable&) = delete;

    int32_t Count() const { return slots_.Count(); }

    // The object at `index`, or null outside [0, Count()).
    T* At(int32_t index) const
    {
        const std::atomic<T*>* slot = slots_.At(index);
        return slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
    }

    // Appends; the new index, or -1 when the table is full (the object is
    // then destroyed and the caller reports it).
    int32_t Append(std::unique_ptr<T> object)
    {
        const int32_t index = slots_.Append(object.get());
        if (index >= 0) {
            object.release();
        }
        return index;
    }

    // Puts `object` into the existing slot `index`; the one it held is retired.
    void Replace(int32_t index, std::unique_ptr<T> object)
    {
        std::atomic<T*>& slot = *slots_.At(index);
        retired_.emplace_back(slot.exchange(object.release(), std::memory_order_acq_rel));
    }

    // The objects taken out by Replace and not yet freed.
    int32_t RetiredCount() const { return static_cast<int32_t>(retired_.size()); }

    // Destroys every object, retired ones too.
    void Reset()
    {
        for (int32_t index = 0; index < Count(); ++index) {
            delete slots_.At(index)->exchange(nullptr);
        }
        slots_.Reset();
        retired_.clear();
    }

private:
    BlockTable<std::atomic<T*>, kBlock> slots_;
    // Written only by the writer thread; never read by another.
    std::vector<std::unique_ptr<T>> retired_;
};
