// SDL events mapped to window messages.
#include "window_messages.h"

#include <SDL.h>

namespace {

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
        return false;
    default:
        return false;
    }
}

} // namespace

bool InitMessageQueue()
{
    return SDL_WasInit(SDL_INIT_EVENTS) != 0 || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

bool PeekWindowMessage(WindowMessage* message)
{
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        if (ToMessage(event, message)) return true;
    }
    return false;
}

void PostQuitMessage()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}
