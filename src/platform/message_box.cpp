// The error box: SDL's, or FLTK's where SDL has none to show.
#include "platform/message_box.h"

#include <FL/fl_ask.H>
#include <SDL.h>

#include <cstdlib>

bool ShowErrorBox(const char* title, const char* text)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0) return true;
    // SDL's X11 box needs the server's core fonts (and its other box needs
    // zenity); FLTK draws with the desktop's own fonts.
    // FLTK without an X display would end the process itself.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    fl_message_title(title);
    fl_alert("%s", text);
    return true;
}
