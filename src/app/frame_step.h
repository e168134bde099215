// frame_step.h: the timeline and the frame step.
//
// Every frame takes at most one window message, then advances the timeline:
// the main scene whose window [start, end] holds the clock is picked (the
// current one is kept while it holds it; a looping one replays its window;
// with the timeline inactive the current one stays even outside its
// window), advanced by one UpdateTick per tick that passed since its last
// frame (a newly picked scene counts from its own start, a clock that went
// back gives one update), and drawn; then the overlay that the main scene's
// time picks is advanced by as many updates and drawn on top; the buffers
// are swapped. With no main scene at the clock nothing is drawn or swapped.
// A scene picked by the timeline without a camera is fatal ("no camera in
// scene").
//
// Tools reuse the pieces: PumpOneMessage, AdvanceTimeline and the render
// window's PresentFrame.
// Main thread only.
#pragma once

#include "platform/window_messages.h"

#include <cstdint>

// Set when the timeline has just picked a scene; 1 at program start.
extern int32_t sceneSwitched;

// currentScene = the main scene at the clock (checked for a camera), then
// StartClock.
void ResetTimeline();
void SetTimelineActive(int32_t flag);

// Takes one waiting message, if any: 1 for the quit message, otherwise it
// goes to RenderWindowProc and the result is 0.
int32_t PumpOneMessage();

enum class FrameDraw {
    kRender,        // render the scenes
    kSkip,          // advance only (no GL drawing by the frame step itself)
    kRenderChanges, // render only when the picture can differ from the last
};

// The timeline part of the frame step: selection, updates, rendering of the
// main scene and of the overlay. 1 when a main scene was current (a frame
// to present), 0 when nothing was drawn. `updatesRun` (may be null) gets the
// number of updates n of this frame. With kRenderChanges a frame of no
// updates (the clock stopped, or still in the tick of the last frame) draws
// nothing and gives 0: it would show the same state again, as the picture
// shown already does. A redraw request (RequestRedraw) makes the next such
// frame render all the same.
int32_t AdvanceTimeline(FrameDraw draw, int32_t* updatesRun = nullptr);

// The next kRenderChanges frame renders even without updates: the picture
// on screen was lost (the window exposed or resized, a new window) or is
// about to be (a new timeline).
void RequestRedraw();

// One frame: 1 when the quit message was received, else 0. Renders and
// presents only when the picture changes (kRenderChanges): the last picture
// stays on screen meanwhile. Never waits: the inline loading pump calls it.
int32_t FrameStep();
// Between two frame steps of a loop: waits, without spinning, until the
// next frame can differ: the clock's next tick while it runs, a window
// message (or a quit signal) in any case, at most 50 ms while the clock is
// stopped; not at all when a redraw is wanted. `atMostMs` bounds the wait
// further (a caller with a deadline of its own, as the play mode's watch).
void WaitForNextFrame(int32_t atMostMs = INT32_MAX);
// ResetTimeline, then FrameStep until it returns 1, waiting between frames
// (WaitForNextFrame). After the last scene and while paused it therefore
// sleeps instead of polling.
void RunMainLoop();

// The shell's user window procedure: Escape posts a quit message, Space
// pauses or resumes the clock and then the music (paused when it plays,
// else resumed).
int32_t ShellKeyProc(PlatformWindow* window, const WindowMessage& message);
