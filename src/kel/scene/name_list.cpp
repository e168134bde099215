#include "kel/scene/name_list.h"

#include "kel/objects/scene_object.h"

#include <cstring>

int32_t NameList::Compare(const void* element, const void* key) const
{
    // strcmp compares as unsigned char, which is the byte order we want.
    const int c = std::strcmp(static_cast<const SceneObject*>(element)->GetName(), static_cast<const char*>(key));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
