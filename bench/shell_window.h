// OpenShellWindow: the shell's render window for a benchmark that runs the
// shell's own frames (the engine installed without message boxes, the
// scenes and their resources reset, no vertical sync); false when no
// display or GL context can be had. CloseShellWindow undoes it after a
// load: the scenes and resources reset, the loader context gone.
#pragma once

#include "app_settings.h"
#include "kel_base.h"
#include "platform_window.h"
#include "render_window.h"
#include "shell_engine.h"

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
    appSettings.hiddenWindow = 0;
    CreateRenderWindow(width, height, 32, fullscreen ? 1 : 0, "shell bench", ShellKeyProc, kShellIconId, 0);
    if (appSettings.glContext == nullptr) return false;
    SetVerticalSync(false);
    return true;
}

inline void CloseShellWindow()
{
    ResetScenes();
    ResetMeshes();
    ResetMaterials();
    if (appSettings.loaderContext != nullptr) DeleteGlContext(appSettings.loaderContext);
    appSettings.loaderContext = nullptr;
    DestroyRenderWindow();
}
