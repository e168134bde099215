// BlockTable: the storage of the engine's global tables (meshes, materials,
// textures): entries addressed by plain int index that never move once they
// exist, and a count that only grows until Reset.
//
// Thread rule. One thread writes: the thread that runs the scripts (the
// loader thread during threaded loading) appends and changes entries. Any
// other thread may call Count and At at the same time, with no lock, and
// read every entry below the count it got:
//   - entries live in fixed blocks of kBlockEntries, each allocated once
//     and never reallocated, so an entry's address stays valid until Reset;
//   - Append fills the new entry, then publishes the count with release
//     order; Count reads it with acquire order, so a reader that sees the
//     count sees the entry complete (and the block it lies in).
// Changes to an entry that is already counted are not published by the
// table: each table says what its readers may see of them (the mesh table
// holds atomic pointers and swaps them; see mesh_table.h).
//
// Reset frees every block (tests and tools only): no reader may run then,
// and no pointer to an entry may be used after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

template <typename T, int32_t kBlockEntries, int32_t kMaxBlocks = 4096>
class BlockTable {
public:
    static constexpr int32_t kCapacity = kBlockEntries * kMaxBlocks;

    BlockTable() = default;
    ~BlockTable() { Reset(); }
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;

    int32_t Count() const { return count_.load(std::memory_order_acquire); }

    // The entry at `index`, or null outside [0, Count()).
    T* At(int32_t index) const
    {
        if (index < 0 || index >= Count()) {
            return nullptr;
        }
        T* block = blocks_[index / kBlockEntries].load(std::memory_order_acquire);
        return &block[index % kBlockEntries];
    }

    // Stores `value` in a new entry at the end and returns its index; -1
    // when the table already holds kCapacity entries (the caller reports it).
    template <typename V>
    int32_t Append(V&& value)
    {
        const int32_t index = count_.load(std::memory_order_relaxed);
        const int32_t blockIndex = index / kBlockEntries;
        if (blockIndex >= kMaxBlocks) {
            return -1;
        }
        T* block = blocks_[blockIndex].load(std::memory_order_relaxed);
        if (block == nullptr) {
            block = new T[kBlockEntries]();
            blocks_[blockIndex].store(block, std::memory_order_release);
        }
        block[index % kBlockEntries] = std::forward<V>(value);
        count_.store(index + 1, std::memory_order_release);
        return index;
    }

    // Frees every entry and block; the table is empty again.
    void Reset()
    {
        count_.store(0, std::memory_order_release);
        for (std::atomic<T*>& block : blocks_) {
            delete[] block.exchange(nullptr, std::memory_order_acq_rel);
        }
    }

private:
    std::atomic<T*> blocks_[kMaxBlocks] = {};
    std::atomic<int32_t> count_{0};
};
