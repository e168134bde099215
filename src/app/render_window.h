// render_window.h: the single render window, its main GL context and the
// loader's second context.
//
// CreateRenderWindow records the mode in AppSettings (width, height,
// colorBits, fullscreen, refreshRate, iconId, windowTitle, userWindowProc),
// replaces any window that exists, creates the window (fullscreen: the
// display switched to the closest mode; windowed: a client area of exactly
// width x height, centred on the screen) and its main context, shows it and
// presents one cleared frame. A context that cannot be created or made
// current leaves the window hidden and `glContext` null; the program then
// runs on without visible output. A context made current gets the GL
// entry-point query (gl_entry_points.h) through the platform's lookup
// before anything is drawn. AppSettings' `hiddenWindow` keeps the window
// hidden in any case (tools).
//
// States: no window -> window with context (CreateRenderWindow) -> no window
// (TearDown, DestroyRenderWindow). Everything here runs on the main thread
// except MakeMainContextCurrent and ReleaseCurrentContext, which act on the
// calling thread.
#pragma once

#include "window_messages.h"

#include <cstdint>

// The window icon's resource id (the shell's).
inline constexpr int32_t kShellIconId = 127;

void CreateRenderWindow(int32_t width, int32_t height, int32_t colorBits, int32_t fullscreen, const char* title,
                        WindowProc userWindowProc, int32_t iconId, int32_t refreshRate);
// Releases and deletes the main context, destroys the window and gives the
// display its own mode back; nothing when there is no window.
void TearDown();
// StopTimer, then TearDown.
void DestroyRenderWindow();

// Makes the main context current on the window for the calling thread.
void MakeMainContextCurrent();
// Makes no context current for the calling thread.
void ReleaseCurrentContext();

// The loader's context: created on the window sharing the main context's
// display lists and textures, stored in `loaderContext`; the main context is
// current again afterwards. False when it could not be created.
bool CreateLoaderContext();

// Sends every mesh of the mesh table Command 2 (release its display list),
// then every mesh Command 1 (compile it again), in table order, reading the
// table's count again after each call: a new context has no lists. Needs a
// current context.
void RebuildMeshLists();

// The window's own procedure: close and quit post a quit message; maximise
// is answered by the window itself; everything else goes to the user window
// procedure given at creation.
int32_t RenderWindowProc(PlatformWindow* window, const WindowMessage& message);
