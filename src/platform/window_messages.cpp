// SDL events mapped to window messages.
#include "platform/window_messages.h"

#include "platform/quit_signals.h"

#include <SDL.h>

namespace {

bool navigationKeys = false;

// The navigation key for an SDL key, or 0.
int32_t NavigationKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_PAGEUP:
        return kKeyPageUp;
    case SDLK_PAGEDOWN:
        return kKeyPageDown;
    case SDLK_HOME:
        return kKeyHome;
    case SDLK_LEFT:
        return kKeyLeft;
    case SDLK_RIGHT:
        return kKeyRight;
    case SDLK_F1:
        return kKeyF1;
    default:
        return 0;
    }
}

// The message an event stands for; false for an event that is none. Key
// repeats are not messages: holding Space toggles the clock once.
bool ToMessage(const SDL_Event& event, WindowMessage* message)
{
    switch (event.type) {
    case SDL_QUIT:
        *message = {MessageKind::kQuit, 0};
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            *message = {MessageKind::kClose, 0};
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
            *message = {MessageKind::kMaximize, 0};
            return true;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            *message = {MessageKind::kRedraw, 0};
            return true;
        }
        return false;
    case SDL_KEYDOWN:
        if (event.key.repeat != 0) return false;
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            *message = {MessageKind::kKeyDown, kKeyEscape};
            return true;
        }
        if (event.key.keysym.sym == SDLK_SPACE) {
            *message = {MessageKind::kKeyDown, kKeySpace};
            return true;
        }
        if (navigationKeys && NavigationKey(event.key.keysym.sym) != 0) {
            *message = {MessageKind::kKeyDown, NavigationKey(event.key.keysym.sym),
                        (event.key.keysym.mod & KMOD_SHIFT) != 0};
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

bool InitMessageQueue()
{
    // SIGINT and SIGTERM are ours (quit_signals.h), not SDL's; so is the
    // quit that a close of the last window stands for (platform_window.cpp).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    return SDL_WasInit(SDL_INIT_EVENTS) != 0 || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

void QuitMessageQueue()
{
    SDL_Quit();
}

bool PeekWindowMessage(WindowMessage* message)
{
    // Pump, then take events one by one; SDL_PollEvent would report an empty
    // queue once after each pump even with a posted message waiting.
    if (TakeQuitSignal()) {
        *message = {MessageKind::kQuit, 0};
        return true;
    }
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (ToMessage(event, message)) return true;
    }
    return false;
}

bool WaitForWindowMessage(int32_t timeoutMs)
{
    if (QuitSignalPending()) return true;
    // SDL's wait without an event to fill in counts its own bookkeeping
    // events as waiting ones and returns at once: the event is taken and
    // put back into the queue, which it was alone in.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs > 0 ? timeoutMs : 1) != 1) return QuitSignalPending();
    SDL_PeepEvents(&event, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    return true;
}

void PostQuitMessage()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void SetNavigationKeys(bool on)
{
    navigationKeys = on;
}
