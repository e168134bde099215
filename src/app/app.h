// app.h: the shell's chief header and its manual.
//
// The shell is the program around the engine: it asks for the mode and the
// switches, finds the archive, opens the render window, runs the scripts
// that build the show while a loading scene loops, plays the music and
// steps the timeline until the user quits. Window, contexts, events,
// timer, dialog, message box and audio come from the platform layer
// (platform.h), never from SDL or FLTK themselves; GL it calls itself, for
// its own picture (render_target.cpp). It drives the engine through the
// engine's and the interpreter's headers (kel_base.h, kelscript.h); the
// engine reaches the shell only through the EngineShell that the shell
// installs (shell_engine.h).
//
// What it does not do: change the display's mode or its gamma ramp (the
// frame is drawn at the chosen size into a render target and shown scaled,
// contrast applied in the final pass: render_target.h); write any file or
// preference; decode resources (the engine and the resource library do);
// tear the engine down: scenes and tables are left to process exit.
//
// The run, in order (RunDemo in startup.cpp; startup.h tells it in one
// paragraph):
//   1. Start-up (main.cpp, startup.cpp): without a display server, one line
//      on standard error and status 1. The quit signals are installed
//      (quit_signals.h) before the dialog, so that SIGINT and SIGTERM are a
//      quit there as later.
//   2. Setup dialog (setup_dialog.cpp over display_modes.cpp): the 4:3
//      modes of at least 32 bits and the standard sizes that fit the
//      desktop, a refresh rate, and the switches fullscreen, audio (44100 Hz
//      or 0), add contrast and alt loading method, returned as SetupChoices.
//      Quitting there returns 0 with nothing started; no dialog (no display
//      to reach) returns 1. RunDemo keeps the choices and hands each step
//      the ones it needs.
//   3. The engine's shell (shell_engine.cpp): FatalError, the window size
//      and the clock, for the engine.
//   4. Archive location (archive_location.cpp): "tolvex.rpk" in the working
//      folder, the program's or the installed data folder; one that cannot
//      serve is fatal (ArchiveProblem), none means loose files, said in one
//      line. The archive goes to the resource library (AddResFile).
//   5. The 5 ms clock timer (clock.cpp): StartTimer.
//   6. Render window and render target (render_window.cpp, render_target.cpp,
//      contrast_curve.cpp): the video driver (fatal when it cannot start),
//      the window "YAT' tolvex" at the chosen mode with its main context,
//      the GL entry points and the render target; a window or context that
//      cannot be made is fatal (RequireRenderWindow). Then the loader's
//      second context, sharing lists and textures (without it a threaded
//      load is fatal).
//   7. Audio output (music.cpp): StartAudio at the chosen rate (with audio
//      off, rate 0 and no device).
//   8. Loading (loading.cpp, prime_scene.cpp; the script names in
//      demo_scripts.h): RunLoadingScript builds the looping loading scene;
//      the timeline, still inactive, is reset so that the clock runs and the
//      frame step shows that scene (frame_step.cpp); contrast goes on in the
//      final pass when chosen; the ten content scripts run by either method,
//      LoadContentThreaded (on the loader thread while the main thread shows
//      frames) or LoadContentInline (alt loading: on the main thread, a frame
//      step every twelfth instruction); FinishLoading deletes the loading
//      scene. loading.h tells both methods and what a quit does to them.
//   9. Music (music.cpp): unless the user quit during loading, the timeline
//      goes active at clock 0 and, with audio on, the music ".\z_Velmar.it"
//      is loaded and played following the clock; a silent run is said in
//      one line (SilentMusicText).
//  10. Main loop and frame step (frame_step.cpp): RunMainLoop, a FrameStep
//      and then WaitForNextFrame until the quit message; frame_step.h tells
//      the step. The window procedures: RenderWindowProc (render_window.cpp:
//      a close or quit is the one quit, maximise makes a windowed run
//      fullscreen once, redraw draws the picture again) and ShellKeyProc
//      (frame_step.cpp: Escape quits, Space pauses and resumes the clock and
//      the music together).
//  11. Quit (startup.cpp): contrast off, audio stopped, the loader's context
//      deleted if still there, the timer stopped, the main context and the
//      window destroyed, SDL ended; RunDemo returns 0.
//  12. Errors (shell_engine.cpp, loading.cpp): every fatal condition, the
//      engine's or the shell's, on the main or the loader thread, ends in
//      ShellFatalError. HandOverFatalError comes first: on the loader thread
//      it hands the text to the main thread, on the main thread it stops a
//      loader that still runs and waits for it. Then a fullscreen window
//      steps back, the text goes to standard error and into the box titled
//      "Error", and the process exits with status 1.
//  13. Exit statuses: 0 after a quit, from the dialog on; 1 without a
//      display (no server named, or none the dialog can reach); 1 after a
//      fatal error.
//
// Play mode. `tolvex --play` (main.cpp) runs RunPlayMode instead
// (play_mode.h): the same window, frame step, clock and music without the
// dialog and the loading phase, the scripts loaded with every content error
// survived (play_load.h), reloaded on save (play_watch.h), with seek keys
// (play_keys.h) and a clock overlay (play_overlay.h).
//
// Ownership. RunDemo holds the start-up choices; AppSettings the flags of
// the loading phase and the timeline. The render window keeps its own state
// (render_window.cpp: the mode, the window and the contexts' handles), the
// clock its own (clock.cpp), and so do the music (music.cpp: a stream's
// resource stays held for the run, a module's is given back at once) and
// the loader (loading.cpp; its thread record is never destroyed). The render target belongs to the main
// context and goes before it. The loader's context is deleted by the loader
// thread after a threaded load, at shutdown after an inline one. The
// archive stays open for the run.
//
// Threads. The main thread runs all of the above but a threaded load's
// content scripts. The timer's thread runs ClockTick; the audio device's
// thread reads ClockMicroseconds, which the music follows (clock.h). With
// threaded loading the loader thread runs LoadContent (the content scripts,
// each scene's priming, the count of the maker's steps) with its own
// context current, and may raise FatalError; what it shares with the main
// thread meanwhile is told in loading.h.
//
// Units. Time is in clock ticks of 5 ms (kTicksPerSecond); the music's
// time source is in microseconds. Sizes are pixels, rates Hz.
//
// Tools and tests run the same pieces without the dialog: the capture tool
// installs the shell without its message box (ShellOptions), keeps the
// window hidden (KeepRenderWindowHidden), writes the clock itself
// (WriteClock), advances the timeline and presents frames itself
// (AdvanceTimeline, PresentFrame) and renders the music without a device
// (StartOfflineAudio, RenderMusic).
//
// Including: this header brings in every part of the shell, for the tools,
// benchmarks and tests that use several. It does not bring in the whole
// platform layer (platform.h) or the engine (kel_base.h): a user that calls
// them includes those too. Files inside the folder include only what they
// use.
#pragma once

// The run and its record.
#include "app/app_settings.h"     // the loading phase's and timeline's flags
#include "app/archive_location.h" // where tolvex.rpk is looked for, and whether it can serve
#include "app/demo_scripts.h"     // the names of the demo's scripts, loading scene and music
#include "app/shell_engine.h"     // the engine's shell, and the program's end on a fatal error
#include "app/startup.h"          // RunDemo: the whole run, from the dialog to the last frame

// The setup dialog.
#include "app/display_modes.h" // the display's modes as the dialog lists them
#include "app/setup_dialog.h"  // the dialog's logic and its choices

// The window and the picture.
#include "app/contrast_curve.h" // the "add contrast" curve of the final pass
#include "app/render_target.h"  // the frame at the chosen size, and the final pass into the window
#include "app/render_window.h"  // the render window, its main context and the loader's

// Loading.
#include "app/loading.h"     // the loading scene, the content scripts by either method, the loader's errors
#include "app/prime_scene.h" // a scene made ready to show once its script has run

// The timeline and the music.
#include "app/clock.h"      // the clock in ticks of 5 ms and its timer
#include "app/frame_step.h" // the timeline, the frame step and the main loop
#include "app/music.h"      // the demo's music, following the clock

// Play mode.
#include "app/play_mode.h" // tolvex --play: scripts played and reloaded without the dialog
