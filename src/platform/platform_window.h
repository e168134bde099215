// platform_window.h: the render window and its OpenGL contexts on SDL2.
//
// One top-level window with a double-buffered RGBA visual and a 24-bit depth
// buffer, OpenGL contexts on it (a second one may share display lists and
// textures with the first), make-current and release for the calling thread,
// and buffer swap. A fullscreen window covers the whole desktop at the
// display's own mode: the display's mode and gamma are never changed, so a
// program that is killed leaves the desktop as it was. The shell draws at
// the chosen mode's size into a render target of its own and scales that
// picture into whatever size the window has.
//
// SDL draws through the window itself, so the window also stands for the
// device context that the shell keeps.
//
// Lifecycle: InitVideo once (idempotent), then windows and contexts; a
// context is deleted before its window. Threads: windows are created,
// shown and destroyed on the main thread; MakeCurrent may run on any thread,
// with each context current on at most one thread at a time.
#pragma once

#include <cstdint>

struct PlatformWindow; // an SDL window
struct GlContext;      // an SDL GL context

// Whether a display server is named (DISPLAY or WAYLAND_DISPLAY is set).
bool HasDisplayServer();
// Starts SDL's video subsystem. Where no display server is named (neither
// DISPLAY nor WAYLAND_DISPLAY is set) and no driver was chosen through
// SDL_VIDEODRIVER, the "offscreen" driver is used, which renders through
// EGL without any display. False when no driver could start.
bool InitVideo();
// Stops the video subsystem started by InitVideo.
void QuitVideo();
// What the last failing window or context call reported.
const char* LastPlatformError();
// The name of the running video driver ("x11", "offscreen", ...), or "".
const char* VideoDriverName();

struct WindowRequest {
    const char* title = "";
    int32_t width = 640;  // client area
    int32_t height = 480; // client area
    int32_t colorBits = 32;
    bool fullscreen = false;
};

// A new hidden window (ShowPlatformWindow shows it), centred on the primary
// display, whose client area is the requested size; resizable, so that the
// window manager offers to maximise it. A fullscreen one covers the desktop
// (the requested size is then the picture's, not the window's). Null on
// failure.
PlatformWindow* CreatePlatformWindow(const WindowRequest& request);
// Leaves fullscreen and destroys the window.
void DestroyPlatformWindow(PlatformWindow* window);
void ShowPlatformWindow(PlatformWindow* window);
bool IsPlatformWindowShown(PlatformWindow* window);
// Takes a fullscreen window off the desktop's top; the window stays.
void LeaveFullscreen(PlatformWindow* window);
// The window's id, and whether a window of that id still exists.
uint32_t PlatformWindowId(PlatformWindow* window);
bool PlatformWindowExists(uint32_t id);

// Position of the window's client area on the screen.
void GetWindowPosition(PlatformWindow* window, int32_t* x, int32_t* y);
// Size of the display the window is on, in pixels.
void GetDisplaySize(PlatformWindow* window, int32_t* width, int32_t* height);
bool IsFullscreen(PlatformWindow* window);

// Size of the window's GL drawable in pixels.
void GetDrawableSize(PlatformWindow* window, int32_t* width, int32_t* height);

// A new context on the window, current on the calling thread when made.
// With shareWithCurrent, it shares display lists and textures with the
// context current on the calling thread. Null on failure.
GlContext* CreateGlContext(PlatformWindow* window, bool shareWithCurrent);
void DeleteGlContext(GlContext* context);
// Makes `context` current on `window` for the calling thread; a null context
// releases the current one, a null window makes the context current without
// a surface (where the driver allows it: EGL's surfaceless contexts). False
// on failure.
bool MakeCurrent(PlatformWindow* window, GlContext* context);
GlContext* CurrentGlContext();
void SwapWindow(PlatformWindow* window);
// Swaps wait for the display's retrace (adaptive where the driver offers
// it) for the context current on the calling thread; false when the driver
// offers no control over it.
bool SetVerticalSync(bool on);
// The address of a GL function of the loaded driver, or null when it has
// none; valid for every context of the driver.
void* GlProcAddress(const char* name);

// The mouse cursor over the window.
void SetCursorVisible(bool visible);
