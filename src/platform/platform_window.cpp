// SDL2 windows and GL contexts for the render window.
#include "platform/platform_window.h"

#include <SDL.h>

#include <cstdlib>

namespace {

SDL_Window* Sdl(PlatformWindow* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

// The visual every context of the window gets: double-buffered RGBA without
// alpha or stencil, 24-bit depth.
void RequestVisual(int32_t colorBits)
{
    // Just the low byte counts: 16 asks for 5-6-5 colour, while 24, 32 or anything else asks for 8
    // bits per channel.
    const int channel = (colorBits & 0xFF) == 16 ? 5 : 8;
    // These attributes are SDL-wide state that window and context creation read, so they have to
    // be set before SDL_CreateWindow is called.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel == 5 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

bool HasDisplayServer()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset, so DISPLAY="" alone still leads InitVideo
    // to the offscreen driver.
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool InitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // SIGINT and SIGTERM are ours (quit_signals.h), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A close of the window is a close message, which the window procedure
    // turns into the one quit; SDL's own quit after it would be a second.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!HasDisplayServer()) {
        // A hint of default priority: SDL_VIDEODRIVER from the environment wins.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void QuitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* LastPlatformError()
{
    return SDL_GetError();
}

const char* VideoDriverName()
{
    // SDL returns null while no video driver runs; callers get an empty string instead and need no
    // null check.
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

PlatformWindow* CreatePlatformWindow(const WindowRequest& request)
{
    if (!InitVideo()) return nullptr;
    RequestVisual(request.colorBits);
    // Fullscreen covers the desktop at its own mode; a window is resizable
    // so that the window manager offers its maximise box.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN |
                         (request.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = request.width;
    int height = request.height;
    SDL_Rect desktop{};
    if (request.fullscreen && SDL_GetDisplayBounds(0, &desktop) == 0) {
        // Made at the desktop's place and size as well: without a window
        // manager nobody carries out the fullscreen request, and the window
        // would keep the picture's size in a corner.
        x = desktop.x;
        y = desktop.y;
        width = desktop.w;
        height = desktop.h;
    }
    SDL_Window* window = SDL_CreateWindow(request.title, x, y, width, height, flags);
    return reinterpret_cast<PlatformWindow*>(window);
}

void DestroyPlatformWindow(PlatformWindow* window)
{
    if (window == nullptr) return;
    // Done while the window is still valid; for a window that isn't fullscreen it does nothing.
    LeaveFullscreen(window);
    SDL_DestroyWindow(Sdl(window));
}

void ShowPlatformWindow(PlatformWindow* window)
{
    SDL_ShowWindow(Sdl(window));
}

bool IsPlatformWindowShown(PlatformWindow* window)
{
    return (SDL_GetWindowFlags(Sdl(window)) & SDL_WINDOW_SHOWN) != 0;
}

void LeaveFullscreen(PlatformWindow* window)
{
    // The null test has to stand before IsFullscreen, which hands the pointer to SDL unchecked.
    if (window == nullptr) return;
    if (IsFullscreen(window)) SDL_SetWindowFullscreen(Sdl(window), 0);
}

uint32_t PlatformWindowId(PlatformWindow* window)
{
    return SDL_GetWindowID(Sdl(window));
}

bool PlatformWindowExists(uint32_t id)
{
    return id != 0 && SDL_GetWindowFromID(id) != nullptr;
}

void GetWindowPosition(PlatformWindow* window, int32_t* x, int32_t* y)
{
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(Sdl(window), &wx, &wy);
    *x = wx;
    *y = wy;
}

void GetDisplaySize(PlatformWindow* window, int32_t* width, int32_t* height)
{
    SDL_DisplayMode mode{};
    // A negative index means SDL could not tell the display, and display 0 is asked instead. As
    // mode starts zeroed, a failing mode query yields 0 by 0 rather than garbage.
    const int display = SDL_GetWindowDisplayIndex(Sdl(window));
    SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode);
    *width = mode.w;
    *height = mode.h;
}

bool IsFullscreen(PlatformWindow* window)
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this one mask also
    // recognises the desktop fullscreen that CreatePlatformWindow asks for.
    return (SDL_GetWindowFlags(Sdl(window)) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GetDrawableSize(PlatformWindow* window, int32_t* width, int32_t* height)
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(Sdl(window), &w, &h);
    *width = w;
    *height = h;
}

GlContext* CreateGlContext(PlatformWindow* window, bool shareWithCurrent)
{
    // The sharing attribute is global and applies to whichever context is current at creation. It
    // is put back to 0 afterwards, on failure too, so that a context created later doesn't share
    // by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
    SDL_GLContext context = SDL_GL_CreateContext(Sdl(window));
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    return static_cast<GlContext*>(context);
}

void DeleteGlContext(GlContext* context)
{
    if (context != nullptr) SDL_GL_DeleteContext(context);
}

bool MakeCurrent(PlatformWindow* window, GlContext* context)
{
    return SDL_GL_MakeCurrent(Sdl(window), context) == 0;
}

GlContext* CurrentGlContext()
{
    return static_cast<GlContext*>(SDL_GL_GetCurrentContext());
}

void SwapWindow(PlatformWindow* window)
{
    SDL_GL_SwapWindow(Sdl(window));
}

bool SetVerticalSync(bool on)
{
    // Interval 0 swaps at once. For on, -1 asks for adaptive sync, and plain sync (1) is tried
    // only when the driver refuses that.
    if (!on) return SDL_GL_SetSwapInterval(0) == 0;
    // Adaptive sync first: a late frame is shown at once instead of waiting
    // for the next retrace.
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

void* GlProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

void SetCursorVisible(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}
