// app_settings.h: the shell's one global record of start-up choices and
// run-time state.
//
// Zero at process start. Booleans are 32-bit integers, 0 or 1. Start-up
// keeps the setup dialog's choices (the mode and the switches, which the
// dialog returns: setup_dialog.h) here, with the flags of the loading phase
// and the timeline; the render window, the clock and the music keep their
// own state (render_window.h, clock.h, music.h).
//
// Threads: the main thread's. The loading phase's flags are told in
// loading.h.
#pragma once

#include <cstdint>

struct AppSettings {
    int32_t altLoading = 0;
    int32_t wantFullscreen = 0;
    int32_t modeHeight = 0;
    int32_t addContrast = 0;
    int32_t modeRefresh = 0;
    int32_t modeBits = 0;
    int32_t modeWidth = 0;
    int32_t loadAborted = 0;
    int32_t sampleRate = 0;
    int32_t pumpCounter = 0;
    int32_t timelineActive = 0;
    int32_t lastFrameTime = 0;
};

extern AppSettings appSettings;
