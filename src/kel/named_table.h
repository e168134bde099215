// The naming rules the mesh, material and texture tables share: an entry is
// found by its exact name, and a new name goes to the entry of that name,
// else to the first entry without users, else to a new entry at the end; a
// full table ends the program with "Too many PLURAL: the SINGULAR table
// holds N".
//
// Works on the tables' two storages without moving an entry: a BlockTable
// of records (a taken-over record is assigned in place) and a RetiringTable
// of owned objects (a taken-over object is retired, since the drawing
// thread may still use it). Entries have `name` and `userCount`.
//
// Threads: the thread that runs the scripts, as the tables' writers.
#pragma once

#include "kel/engine_shell.h"
#include "kel/lists/block_table.h"
#include "kel/lists/retiring_table.h"

#include <cstdint>
#include <memory>
#include <string>

// What a new name does to an entry that already has it.
enum class SameName {
    Keep,    // it is returned as it is
    Replace, // it gets the new entry
};

// The index of the first entry named exactly `name`, or -1.
template <typename Table>
int32_t FindNamed(const Table& table, const char* name)
{
    const int32_t count = table.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (table.At(i)->name == name) return i;
    }
    return -1;
}

// The index of the first entry without users, or -1.
template <typename Table>
int32_t FindUnused(const Table& table)
{
    const int32_t count = table.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (table.At(i)->userCount == 0) return i;
    }
    return -1;
}

template <typename T, int32_t kBlock>
void PutEntry(BlockTable<T, kBlock>& table, int32_t index, T&& entry)
{
    *table.At(index) = std::move(entry);
}

template <typename T, int32_t kBlock>
void PutEntry(RetiringTable<T, kBlock>& table, int32_t index, std::unique_ptr<T>&& entry)
{
    table.Replace(index, std::move(entry));
}

// The index `name` gets by the rules above; `make()` gives the new entry,
// called only where one is put.
template <typename Table, typename Make>
int32_t CreateNamed(Table& table, const char* name, SameName same, Make make, const char* singular, const char* plural)
{
    int32_t slot = FindNamed(table, name);
    if (slot >= 0 && same == SameName::Keep) return slot;
    if (slot < 0) slot = FindUnused(table);
    if (slot >= 0) {
        PutEntry(table, slot, make());
        return slot;
    }
    slot = table.Append(make());
    if (slot < 0) {
        FatalError(std::string("Too many ") + plural + ": the " + singular + " table holds " +
                   std::to_string(Table::kCapacity));
    }
    return slot;
}
