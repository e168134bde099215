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

#include "window_messages.h"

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
    kRender, // render the scenes
    kSkip,   // advance only (no GL drawing by the frame step itself)
};

// The timeline part of the frame step: selection, updates, rendering of the
// main scene and of the overlay. 1 when a main scene was current (a frame
// to present), 0 when nothing was drawn. `updatesRun` (may be null) gets the
// number of updates n of this frame.
int32_t AdvanceTimeline(FrameDraw draw, int32_t* updatesRun = nullptr);

// One frame: 1 when the quit message was received, else 0.
int32_t FrameStep();
// ResetTimeline, then FrameStep until it returns 1.
void RunMainLoop();

// The shell's user window procedure: Escape posts a quit message, Space
// pauses or resumes the clock and then the music (paused when it plays,
// else resumed).
int32_t ShellKeyProc(PlatformWindow* window, const WindowMessage& message);
