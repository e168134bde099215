// RenderList: the objects of the render pass under way, in drawing order.
//
// The scene hands the list the pass and the camera it draws through
// (BeginPass) before the pass's objects are inserted. In the transparent
// pass (3) the list runs far to near from that camera, an object whose
// bounding sphere holds the camera counting as lying at its radius (unless
// both do); without a camera every pair compares equal. In every other pass
// it groups by texture index, then by material index. Elements and keys are
// SceneObject pointers.
#pragma once

#include "kel/lists/ptr_list.h"

#include <cstdint>

class Camera;

class RenderList final : public SortedList {
public:
    using SortedList::SortedList;

    // The order of the pass about to be drawn through `viewer` (may be null).
    void BeginPass(int32_t pass, const Camera* viewer)
    {
        pass_ = pass;
        viewer_ = viewer;
    }

    int32_t Compare(const void* element, const void* key) const override;

private:
    int32_t pass_ = 0;
    const Camera* viewer_ = nullptr;
};
