#include "kel/lists/ptr_list.h"
#include "kel/lists/value_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Elements and keys are C strings, in byte order.
class StringList final : public SortedList {
public:
    using SortedList::SortedList;
    int32_t Compare(const void* element, const void* key) const override
    {
        return std::strcmp(static_cast<const char*>(element), static_cast<const char*>(key));
    }
};

std::vector<std::string> Contents(const PtrList& list)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        out.emplace_back(static_cast<const char*>(list.At(static_cast<int32_t>(i))));
    }
    return out;
}

TEST(PtrList, GrowsByItsGrowthKeepingItsElements)
{
    PtrList list(8);
    int values[9];
    EXPECT_EQ(list.Capacity(), 0u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.Add(&values[i]), i);
    }
    EXPECT_EQ(list.Capacity(), 8u);
    EXPECT_EQ(list.Add(&values[8]), 8);
    EXPECT_EQ(list.Capacity(), 16u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(list.At(i), &values[i]);
    }
    EXPECT_EQ(PtrList().Growth(), 128u);
}

// Exposes the array beneath the list.
class ArrayWatcher : public PtrList {
public:
    using PtrList::PtrList;
    const void* Array() const { return items_; }
};

TEST(PtrList, LongListsReplaceTheirArrayOnlyAsItDoubles)
{
    // 100,000 appends step the capacity 782 times by 128; the array beneath
    // is replaced once per doubling (128, 256, 512, ...), 11 times in all,
    // so the copies add up to less than twice the final size.
    ArrayWatcher list;
    int value = 0;
    int replaced = 0;
    const void* array = nullptr;
    for (int i = 0; i < 100000; ++i) {
        list.Add(&value);
        if (list.Array() != array) {
            ++replaced;
            array = list.Array();
        }
    }
    EXPECT_EQ(list.Capacity(), 782u * 128u);
    EXPECT_EQ(replaced, 11);
    list.Clear();
    list.Add(&value);
    EXPECT_EQ(list.Capacity(), 128u);
}

TEST(PtrList, RemovingAndClearing)
{
    char a[] = "a", b[] = "b", c[] = "c";
    PtrList list(8);
    list.RemoveAt(0); // empty: nothing happens
    EXPECT_EQ(list.Count(), 0u);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.RemoveAt(1);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "c"}));
    list.RemoveAt(1); // the last: only the count changes
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"a"}));
    EXPECT_EQ(list.Capacity(), 8u);
    list.ClearCount();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 8u);
    list.Add(b);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 0u);
}

TEST(SortedList, SearchAndInsertionPlaces)
{
    char a[] = "a", b1[] = "b", b2[] = "b", b3[] = "b", c[] = "c", z[] = "z", A[] = "A";
    StringList list;
    EXPECT_EQ(list.Find("a"), -1); // empty
    EXPECT_EQ(list.InsertSorted(c, c), 0);
    EXPECT_EQ(list.InsertSorted(a, a), 0); // before every element: Search gives -1
    EXPECT_EQ(list.InsertSorted(z, z), 2); // after every element
    EXPECT_EQ(list.InsertSorted(b1, b1), 1);
    EXPECT_EQ(list.InsertSorted(A, A), 0); // upper case orders first
    // A, a, b, c, z: the second "b" is met by bisection at index 2 and goes after it.
    EXPECT_EQ(list.InsertSorted(b2, b2), 3);
    // A, a, b1, b2, c, z: bisection meets b1 (mid = 2) first, so b3 lands between.
    EXPECT_EQ(list.InsertSorted(b3, b3), 3);
    EXPECT_EQ(list.At(2), b1);
    EXPECT_EQ(list.At(3), b3);
    EXPECT_EQ(list.At(4), b2);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"A", "a", "b", "b", "b", "c", "z"}));

    const struct {
        const char* key;
        int32_t index;
        bool found;
    } searches[] = {
        {"0", -1, false}, {"A", 0, true},  {"B", 0, false}, {"a", 1, true},   {"ab", 1, false},
        {"c", 5, true},   {"d", 5, false}, {"z", 6, true},  {"zz", 6, false},
    };
    for (const auto& s : searches) {
        EXPECT_EQ(list.Search(s.key, 0, static_cast<int32_t>(list.Count()) - 1), s.index) << s.key;
        EXPECT_EQ(list.Found(), s.found) << s.key;
        EXPECT_EQ(list.Find(s.key), s.found ? s.index : -1) << s.key;
    }
}

TEST(ValueList, ComparesWholeAddresses)
{
    ValueList list;
    auto* low = reinterpret_cast<void*>(uintptr_t{0x1000});
    auto* high = reinterpret_cast<void*>((uintptr_t{1} << (sizeof(void*) * 8 - 1)) | uintptr_t{0x1000});
    auto* middle = reinterpret_cast<void*>(uintptr_t{0x2000});
    list.InsertSorted(high, high);
    list.InsertSorted(low, low);
    list.InsertSorted(middle, middle);
    EXPECT_EQ(list.At(0), low);
    EXPECT_EQ(list.At(1), middle);
    EXPECT_EQ(list.At(2), high);
    EXPECT_EQ(list.Find(high), 2);
    EXPECT_EQ(list.Find(reinterpret_cast<void*>(uintptr_t{0x3000})), -1);
}

} // namespace
