/*
 * Reads the primary display's modes from SDL and turns each into a PlatformDisplayMode. Both
 * functions first have InitVideo bring SDL's video up, and report nothing when that fails.
 */
#include "platform/display_mode_source.h"

#include "platform/platform_window.h"

#include <SDL.h>

namespace {

PlatformDisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    PlatformDisplayMode m;
    m.width = mode.w;
    m.height = mode.h;
    // A format such as RGB888 stores 24 colour bits in 4 bytes and so gives 32; RGB565 stays 16.
    m.bits = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
    m.refreshRate = mode.refresh_rate;
    return m;
}

} // namespace

std::vector<PlatformDisplayMode> EnumeratePlatformDisplayModes()
{
    std::vector<PlatformDisplayMode> modes;
    if (!InitVideo()) return modes;
    // SDL reports failure as a negative count, which leaves the loop below without a pass and the
    // list empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = count - 1; i >= 0; --i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(FromSdl(mode));
    }
    return modes;
}

bool PlatformDesktopDisplayMode(PlatformDisplayMode* mode)
{
    if (!InitVideo()) return false;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    *mode = FromSdl(desktop);
    return true;
}
