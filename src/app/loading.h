// loading.h: the loading phase, in which the demo's scripts build every
// scene while a looping loading scene is shown.
//
// RunLoadingScript runs ".\tolvex_load.TSB", which must leave the loading
// scene "tolvex_load.max" (holding an object "maker") as the target scene;
// that scene is set to loop, primed and given its display lists. Then the
// ten content scripts (five main, five overlay, demo_scripts.h) run through
// LoadContent, each followed by PrimeTargetScene and a step of the "maker"
// object 16 units along x (160 in all), in one of two ways:
//
//   - LoadContentThreaded: on a loader thread with `loaderContext` current
//     (sharing lists and textures with the main context), while the main
//     thread runs frame steps that show the loading scene. A quit request
//     raises the interpreter's stop flag: the running script ends between
//     two instructions and no further one starts; the main thread keeps
//     drawing until the loader has ended, joins it and sets `loadAborted`.
//   - LoadContentInline (the dialog's alternative method): on the main
//     thread with LoadingPump as the interpreter's poll callback, which runs
//     a frame step after every twelfth instruction. A quit request met by
//     that frame step stops the running script and the load with it, as in
//     the threaded method: `loadAborted` is set and no further script runs
//     (a later script would meet what the cut one never made).
//
// Either way, a quit that is still waiting in the message queue when the
// load ends (Escape handled by the last frame step posts one) was asked for
// during the load and sets `loadAborted` too: the demo does not start its
// music and its timeline only to quit at their first frame.
//
// FinishLoading deletes the loading scene and rebuilds the display lists.
//
// Threads and sharing: while the loader runs, the main thread touches only
// the loading scene, the engine tables (which never move an entry) and the
// atomics below; the loader never writes the loading scene itself. The
// maker's steps are counted by the loader and carried out by the main
// thread before its next frame, SetClock reads the timeline's end as it
// stood before the loader began (HoldTimelineEnd), and a maximise waits
// until the loader is done (HoldFullscreenSwitch). A content script is
// expected to create its own scenes: one that adds objects to the loading
// scene (the target scene after the maker's step) would change it under the
// main thread's feet.
//
// A fatal error on the loader thread ends the program as on the main
// thread: the loader hands its message to the main thread and waits for
// the end; the main thread shows it and exits with status 1.
#pragma once

#include <cstdint>
#include <string>

// The loading script, the loading scene made to loop and primed, display
// lists rebuilt. Main thread.
void RunLoadingScript();

// The ten content scripts in order, each primed and followed by a step of
// the maker; overlays from the sixth on (addToOverlays). Ends early, right
// after the script that was cut, when the user quit (the loader's stop flag
// on the loader thread, `loadAborted` on the main thread). Runs on whichever
// thread loads.
void LoadContent();

// The poll callback of inline loading: a frame step after every twelfth
// call (the count runs 0 to 11 between frames, in `pumpCounter`); when that
// meets the quit message it sets `loadAborted` and returns 1, which stops
// the running script (and LoadContent after it).
int32_t LoadingPump();
// The pump's count alone: true when this call is a frame step's turn.
bool PumpTurnDue(int32_t* counter);

// LoadContent on the loader thread while the main thread shows frames, as
// described above. `loadAborted` tells whether the user quit.
void LoadContentThreaded();
// LoadContent on the main thread with `poll` (LoadingPump; tests wrap it)
// as the interpreter's poll callback; `loadAborted` tells whether the user
// quit.
void LoadContentInline(int32_t (*poll)() = LoadingPump);

// The loading scene deleted, display lists rebuilt (also after a quit).
void FinishLoading();

// The loader's part in a fatal error, wherever it is raised (the shell's
// fatal-error path calls this first): on the loader thread the text is
// handed to the main thread, which reports it as its own, and this thread
// waits for the process to end (the call does not return); on the main
// thread a loader that still runs is stopped and waited for (at most one
// instruction and one load), and the caller goes on to end the process.
void HandOverFatalError(const std::string& text);
