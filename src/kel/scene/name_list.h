// NameList: a scene's objects sorted by name, byte by byte as unsigned
// values and case-sensitive; a name orders before every longer name that
// starts with it. Elements are SceneObject pointers, keys C strings.
#pragma once

#include "kel/lists/ptr_list.h"

class NameList final : public SortedList {
public:
    using SortedList::SortedList;

    int32_t Compare(const void* element, const void* key) const override;
};
