// The window icon through SDL, from an embedded RGBA picture.
#include "platform/window_icon.h"

#include "embedded_images.h"

#include <SDL.h>

bool SetPlatformWindowIcon(PlatformWindow* window, int32_t iconId)
{
    const EmbeddedImage* image = FindEmbeddedImage(iconId);
    if (window == nullptr || image == nullptr) return false;
    // SDL copies the pixels; the surface only borrows them meanwhile.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image->rgba), image->width,
                                                              image->height, 32, image->width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    SDL_SetWindowIcon(reinterpret_cast<SDL_Window*>(window), surface);
    SDL_FreeSurface(surface);
    return true;
}
