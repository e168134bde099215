// render_window.h: the single render window, its main GL context and the
// loader's second context.
//
// CreateRenderWindow records the mode in the window's state (width, height,
// colorBits, fullscreen, refreshRate, iconId, windowTitle, userWindowProc),
// replaces any window that exists, creates the window (fullscreen: covering
// the desktop at the display's own mode; windowed: a client area of exactly
// width x height, centred on the screen) with the picture of `iconId` as its
// icon, and its main context with the render target of width x height
// (render_target.h) that every frame is drawn into, shows it and presents
// one cleared frame. The display's mode,
// rate and gamma are never changed. A context that cannot be created or
// made current leaves the window hidden and `glContext` null, which
// RequireRenderWindow makes fatal: a program that ran on invisibly could not
// be quit. A context made current gets the GL
// entry-point query (gl_entry_points.h) through the platform's lookup
// before anything is drawn, and swaps that wait for the display's retrace
// where the driver offers it. KeepRenderWindowHidden keeps the window
// hidden in any case (tools; their swaps never wait).
//
// The window's state is this module's own (RenderWindowStatus shows it);
// outside code sets only what tools and tests must: the hidden switch, the
// user window procedure, the picture size apart from the window, and the
// loader's context going away. Window and context handles are the platform
// layer's types; the window also stands for its device context.
//
// States: no window -> window with context (CreateRenderWindow) -> no window
// (TearDown, DestroyRenderWindow). A windowed run becomes fullscreen once
// when the user maximises it (SwitchToFullscreen); there is no way back.
// Everything here runs on the main thread except MakeMainContextCurrent and
// ReleaseCurrentContext, which act on the calling thread, and
// DeleteLoaderContext, which the loader thread calls at the end of a
// threaded load: the loader thread makes `loaderContext` current on `dc`.
#pragma once

#include "platform/platform_window.h"
#include "platform/window_messages.h"

#include <cstdint>
#include <string>

// The window icon's resource id (the shell's).
inline constexpr int32_t kShellIconId = 127;

// The render window as it stands: zero before the first window. Booleans
// are 32-bit integers, 0 or 1.
struct RenderWindowState {
    std::string windowTitle;
    WindowProc userWindowProc = nullptr; // gets the messages RenderWindowProc leaves
    int32_t width = 0;                   // the picture's size, pixels
    int32_t height = 0;
    int32_t colorBits = 0;
    int32_t refreshRate = 0; // Hz, kept for the record; 0 after SwitchToFullscreen
    int32_t fullscreen = 0;
    int32_t iconId = 0;
    PlatformWindow* window = nullptr;
    PlatformWindow* dc = nullptr; // the window while it exists, as the contexts' device
    GlContext* glContext = nullptr;
    GlContext* loaderContext = nullptr;
    int32_t hiddenWindow = 0; // never shown (tools read the frames back)
};
const RenderWindowState& RenderWindowStatus();

// Tools keep the window hidden: a window made while this holds is never
// shown, and its swaps do not wait for the retrace.
void KeepRenderWindowHidden(bool hidden);
// The procedure that gets the messages RenderWindowProc does not handle
// itself, replacing the one given at creation.
void SetUserWindowProc(WindowProc userWindowProc);
// The picture's size as the engine reads it (the window size of its shell),
// set apart from the window: for a benchmark that shows a small picture in
// a large window, and for tests without a window. The render target is not
// made anew.
void SetPictureSize(int32_t width, int32_t height);

void CreateRenderWindow(int32_t width, int32_t height, int32_t colorBits, int32_t fullscreen, const char* title,
                        WindowProc userWindowProc, int32_t iconId, int32_t refreshRate);
// Releases and deletes the main context, leaves fullscreen and destroys the
// window (the display's mode was never changed); nothing when there is no
// window.
void TearDown();
// StopTimer, then TearDown.
void DestroyRenderWindow();
// FatalError ("Cannot open the render window with an OpenGL context: ...")
// unless a window with its main context exists.
void RequireRenderWindow();

// Makes the main context current on the window for the calling thread.
void MakeMainContextCurrent();
// Makes no context current for the calling thread.
void ReleaseCurrentContext();

// The loader's context: created on the window sharing the main context's
// display lists and textures, stored in `loaderContext`; the main context is
// current again afterwards. False when it could not be created.
bool CreateLoaderContext();
// Deletes the loader's context, when there is one, and forgets it. It must
// be current on no thread: the loader thread releases it first.
void DeleteLoaderContext();

// The frame drawn into the render target shown in the window (the final
// pass: scaled to fit, contrast when on), GL flushed, buffers swapped.
void PresentFrame();

// Sends every mesh of the mesh table Command 2 (release its display list),
// then every mesh Command 1 (compile it again), in table order, reading the
// table's count again after each call: a new context has no lists. Needs a
// current context.
void RebuildMeshLists();

// The textures' rebuild after a new context is the texture table's own
// RebuildTextures (materials/texture_table.h).

// A windowed run turned fullscreen at the same picture size: the window and
// its main context are made anew (covering the desktop), the current scene
// is activated again and, while it stays current, textures and display
// lists are rebuilt and its frame prepared; the target scene's lights
// register again; a window or context that cannot be made anew is fatal
// (RequireRenderWindow). Nothing for a fullscreen run. The loader's context
// is not made anew: the switch is meant for the playing phase.
void SwitchToFullscreen();
// While held, a maximise request is remembered instead of carried out; the
// release carries out a remembered one. The loading phase holds it while
// the loader thread has its context current on the window.
void HoldFullscreenSwitch(bool hold);

// The window's own procedure: close and quit post a quit message; maximise
// switches a windowed run to fullscreen; redraw asks the frame step to draw
// the picture again (RequestRedraw); everything else goes to the user window
// procedure given at creation.
int32_t RenderWindowProc(PlatformWindow* window, const WindowMessage& message);
