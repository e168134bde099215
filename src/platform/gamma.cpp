// Window gamma through SDL.
#include "gamma.h"

#include <SDL.h>

bool GetGammaRamp(PlatformWindow* window, GammaRamp* ramp)
{
    // Without a window, `ramp` stays untouched.
    if (window == nullptr) return false;
    // SDL takes one pointer per channel: red starts at entry 0, green at 256, blue at 512.
    uint16_t* base = ramp->data();
    return SDL_GetWindowGammaRamp(reinterpret_cast<SDL_Window*>(window), base, base + 256, base + 512) == 0;
}

bool SetGammaRamp(PlatformWindow* window, const GammaRamp& ramp)
{
    if (window == nullptr) return false;
    const uint16_t* base = ramp.data();
    return SDL_SetWindowGammaRamp(reinterpret_cast<SDL_Window*>(window), base, base + 256, base + 512) == 0;
}
