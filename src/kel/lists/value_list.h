// ValueList: pointers ordered by their own value (an object's list of the
// cameras that see it). The key is a pointer too.
#pragma once

#include "kel/lists/ptr_list.h"

class ValueList final : public SortedList {
public:
    using SortedList::SortedList;

    // Compares the full address: ordering by its low 32 bits alone would make
    // two objects whose addresses differ only above them equal.
    int32_t Compare(const void* element, const void* key) const override;
};
