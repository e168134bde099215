// window_icon.h: the render window's icon, from the program's own pictures.
#pragma once

#include <cstdint>

struct PlatformWindow;

// Gives `window` the picture of resource `iconId` (embedded_images.h) as its
// icon; false when there is no such picture or the window is null.
bool SetPlatformWindowIcon(PlatformWindow* window, int32_t iconId);
