// Bounds: an axis-aligned box and a bounding sphere. Meshes fill the first
// five members from their vertices; a scene object keeps a copy and fills
// the world members from its world matrix. The radius is never scaled.
#pragma once

#include "kel/math/float3.h"

struct Bounds {
    Float3 boxMin{0, 0, 0};
    Float3 boxMax{0, 0, 0};
    Float3 center{0, 0, 0};
    float radius = 0;
    float radiusSquared = 0;
    Float3 worldCenter{0, 0, 0};
    Float3 worldCenterSquared{0, 0, 0};
};
