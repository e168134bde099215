// The error box through SDL.
#include "message_box.h"

#include <SDL.h>

bool ShowErrorBox(const char* title, const char* text)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}
