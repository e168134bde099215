// capture_run.h: the demo's start-up as tolvex-capture runs it: no dialog,
// gamma, audio or timer; scripts inline on the main thread; a clock that
// the tool sets itself, so the same content gives the same frames.
//
// Main thread only; the render window (with its context current) exists.
#pragma once

#include "app/frame_step.h"
#include "frame_ticks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// With no names, the demo's own scripts as its loading phase runs them
// inline, without a poll callback (loading.h): the loading script (its scene set to loop), the content scripts,
// then the overlay scripts with addToOverlays set, each followed by a step
// of the loading scene's "maker" object, and the loading scene deleted at
// the end. Otherwise the named scripts in order, into the main list. Each
// script's target scene is primed after it.
void RunCaptureScripts(const std::vector<std::string>& scripts);

// Called after a frame was advanced and rendered, before it is presented;
// `drawn` is false when no main scene held the clock (nothing was drawn).
using BeforePresent = std::function<void(int32_t tick, bool drawn)>;

// Plays the timeline (active, from a fresh selection) through the frames of
// `ticks`, in order, each one advanced, rendered and presented by the frame
// step's own code.
void PlayTimeline(FrameTicks ticks, const BeforePresent& beforePresent = {});

// The same one frame at a time: BeginTimeline starts the timeline from a
// fresh selection; AdvanceTimelineTo sets the clock to `tick` and advances
// (and with kRender draws) the frame there, without presenting it. True
// when a main scene held the clock.
void BeginTimeline();
bool AdvanceTimelineTo(int32_t tick, FrameDraw draw);
