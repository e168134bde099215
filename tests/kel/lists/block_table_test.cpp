// BlockTable: entries that never move, a count published only with a whole
// entry, and a full table that says so instead of writing past its blocks.
#include "kel/lists/block_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(BlockTable, GrowsBlockByBlockAndRefusesWhenFull)
{
    BlockTable<std::string, 2, 3> table; // two blocks of two: room for six
    EXPECT_EQ(table.kCapacity, 6);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.At(0), nullptr);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table.Append("entry" + std::to_string(i)), i);
    }
    const std::string* first = table.At(0);
    const std::string* third = table.At(2); // the first of the second block
    EXPECT_EQ(table.Append("one too many"), -1);
    EXPECT_EQ(table.Count(), 6);
    EXPECT_EQ(table.At(0), first);
    EXPECT_EQ(table.At(2), third);
    EXPECT_EQ(*table.At(5), "entry5");
    for (int index : {-1, 6, 1 << 30}) {
        EXPECT_EQ(table.At(index), nullptr) << index;
    }
    table.Reset();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.At(0), nullptr);
    EXPECT_EQ(table.Append("again"), 0);
    EXPECT_EQ(*table.At(0), "again");
}

TEST(BlockTable, AReaderSeesEveryCountedEntryWhole)
{
    // Entries are strings too long for the small-string buffer: a reader
    // that saw the count before the entry was stored would read a string
    // being built (the sanitizer build would catch it).
    BlockTable<std::string, 16> table;
    constexpr int kEntries = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> checked{0};
    std::thread reader([&] {
        while (!done.load()) {
            const int32_t count = table.Count();
            if (count > 0) {
                const std::string& last = *table.At(count - 1);
                EXPECT_EQ(last, std::string(40, 'x') + std::to_string(count - 1));
                checked.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < kEntries; ++i) {
        table.Append(std::string(40, 'x') + std::to_string(i));
    }
    while (checked.load() == 0) {
        std::this_thread::yield();
    }
    done = true;
    reader.join();
    EXPECT_EQ(table.Count(), kEntries);
}

} // namespace
