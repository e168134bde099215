// app_settings.h: the shell's one global record of run-time state: the
// flags of the loading phase and the timeline.
//
// Zero at process start. Booleans are 32-bit integers, 0 or 1. The setup
// dialog's choices stay with the run that asked for them (RunDemo,
// setup_dialog.h); the render window, the clock and the music keep their
// own state (render_window.h, clock.h, music.h).
//
// Threads: the main thread's. The loading phase's flags are told in
// loading.h.
#pragma once

#include <cstdint>

struct AppSettings {
    int32_t loadAborted = 0;
    int32_t pumpCounter = 0;
    int32_t timelineActive = 0;
    int32_t lastFrameTime = 0;
};

extern AppSettings appSettings;
