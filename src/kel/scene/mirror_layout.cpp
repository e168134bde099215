// The mirror's layout in its texture; see mirror_layout.h.
#include "kel/scene/mirror_layout.h"

#include "kel/math/power_of_two.h"

bool LayOutMirror(float xmin, float xmax, float ymin, float ymax, MirrorLayout* layout)
{
    MirrorLayout l;
    l.xmin = xmin;
    l.ymin = ymin;
    // Both edge pixels count: 10 to 19 is 10 wide. The cast drops any fraction.
    l.width = static_cast<int32_t>(xmax - xmin + 1);
    l.height = static_cast<int32_t>(ymax - ymin + 1);
    // Leaves *layout untouched when it returns false.
    if (l.width <= 1 || l.height <= 1) {
        return false;
    }
    // At least 2 x 2, which the rectangle is.
    l.textureWidth = PowerOfTwoAtLeast(l.width);
    l.textureHeight = PowerOfTwoAtLeast(l.height);
    // Half the rectangle's share of the texture: 100 pixels in 128 give 0.390625.
    l.cu = static_cast<float>(l.width) / (2.0f * static_cast<float>(l.textureWidth));
    l.cv = static_cast<float>(l.height) / (2.0f * static_cast<float>(l.textureHeight));
    *layout = l;
    return true;
}

std::array<float, 2> MirrorTexCoord(const MirrorLayout& l, float x, float y)
{
    // At the left edge this leaves 1 % of cu, about 0.0039 for that rectangle: half a texel.
    return {l.cu + ((x - l.xmin) / static_cast<float>(l.textureWidth) - l.cu) * 0.99f,
            l.cv + ((y - l.ymin) / static_cast<float>(l.textureHeight) - l.cv) * 0.99f};
}
