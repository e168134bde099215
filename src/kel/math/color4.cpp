/*
 * Unpacks by shifts, so host byte order does not matter: 0xFF0000FF gives (1, 0, 0, 1).
 */
#include "kel/math/color4.h"

Color4 UnpackColor(uint32_t packed)
{
    const float unit = 1.0f / 255.0f;
    return Color4{
        static_cast<float>(packed & 0xFFu) * unit,
        static_cast<float>((packed >> 8) & 0xFFu) * unit,
        static_cast<float>((packed >> 16) & 0xFFu) * unit,
        static_cast<float>((packed >> 24) & 0xFFu) * unit,
    };
}
