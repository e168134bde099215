// RenderList: the objects of the render pass under way, in drawing order.
//
// In the transparent pass (3) far to near from the active camera of the
// scene in currentScene, an object whose bounding sphere holds the camera
// counting as lying at its radius (unless both do); in every other pass
// grouped by texture index, then by material index. Elements and keys are
// SceneObject pointers.
#pragma once

#include "lists/ptr_list.h"

class RenderList final : public SortedList {
public:
    using SortedList::SortedList;

    int32_t Compare(const void* element, const void* key) const override;
};
