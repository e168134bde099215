// app_settings.h: the shell's one global record of start-up choices and
// run-time state.
//
// Zero at process start. Booleans are 32-bit integers, 0 or 1. Start-up
// keeps the setup dialog's choices (the mode and the switches, which the
// dialog returns: setup_dialog.h) here, the render window its window and
// context fields; the clock and the music keep their own state (clock.h,
// music.h). Window and
// context handles are the platform layer's types; the window also stands
// for its device context.
//
// Threads: everything is the main thread's except `loaderContext`, which
// the loader thread makes current, and `dc`, the window it binds it to.
#pragma once

#include "platform/platform_window.h"
#include "platform/window_messages.h"

#include <cstdint>
#include <string>

struct AppSettings {
    int32_t altLoading = 0;
    int32_t wantFullscreen = 0;
    int32_t modeHeight = 0;
    int32_t addContrast = 0;
    int32_t modeRefresh = 0;
    int32_t modeBits = 0;
    int32_t modeWidth = 0;
    int32_t loadAborted = 0;
    GlContext* loaderContext = nullptr;
    int32_t sampleRate = 0;
    int32_t pumpCounter = 0;
    std::string windowTitle;
    WindowProc userWindowProc = nullptr;
    int32_t height = 0;
    int32_t timelineActive = 0;
    int32_t colorBits = 0;
    int32_t refreshRate = 0;
    int32_t width = 0;
    int32_t fullscreen = 0;
    int32_t iconId = 0;
    int32_t lastFrameTime = 0;
    PlatformWindow* window = nullptr;
    PlatformWindow* dc = nullptr;
    GlContext* glContext = nullptr;

    // Tools keep the render window hidden (they read the frames back).
    int32_t hiddenWindow = 0;
};

extern AppSettings appSettings;
