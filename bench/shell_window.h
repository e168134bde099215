// OpenShellWindow: the shell's render window for a benchmark that runs the
// shell's own frames (the engine installed without message boxes, the
// scenes and their resources reset, no vertical sync), with a picture of
// width x height; false when no display or GL context can be had.
// "Fullscreen" is a window of the screen's size showing the picture scaled:
// the pixels a fullscreen window shows on a desktop. (A fullscreen SDL
// window on an X server without a window manager, such as a bare Xvfb,
// keeps the size it was asked for, and the scaled pass would be clipped.) CloseShellWindow undoes it after a
// load: the scenes and resources reset, the loader context gone.
#pragma once

#include "app/app.h"
#include "kel/kel_base.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstdint>

inline bool OpenShellWindow(int32_t width, int32_t height, bool fullscreen)
{
    static const bool ready = [] {
        InstallShellEngine(ShellOptions{.messageBox = false});
        return InitVideo();
    }();
    if (!ready) return false;
    ResetScenes();
    ResetMeshes();
    ResetMaterials();
    KeepRenderWindowHidden(false);
    SDL_DisplayMode screen{};
    if (fullscreen && SDL_GetDesktopDisplayMode(0, &screen) != 0) return false;
    CreateRenderWindow(fullscreen ? screen.w : width, fullscreen ? screen.h : height, 32, 0, "shell bench",
                       ShellKeyProc, kShellIconId, 0);
    if (RenderWindowStatus().glContext == nullptr) return false;
    if (fullscreen) {
        // The chosen mode, as a fullscreen run keeps it: the picture's size.
        SetPictureSize(width, height);
        if (!CreateRenderTarget(width, height)) return false;
    }
    SetVerticalSync(false);
    return true;
}

inline void CloseShellWindow()
{
    ResetScenes();
    ResetMeshes();
    ResetMaterials();
    DeleteLoaderContext();
    DestroyRenderWindow();
}
