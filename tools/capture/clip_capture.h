// clip_capture.h: --video and --wav, the timeline as a clip with its sound.
//
// The clip runs from tick `from` to tick `to` (default: the end of the last
// main scene, where the timeline ends), (to - from) / 200 seconds. Its
// sound is the music rendered offline (clip_audio.h); its frames are those
// of ClipFrames (frame_ticks.h), drawn into the render target at the
// picture's size and read back. Frames before `from` are played without
// being drawn. A frame at which no main scene holds the clock shows the
// picture drawn last, as the demo's window does (black before the first).
//
// Nothing is written unless the whole run succeeds: every output is staged
// (staged_output.h) and renamed into place at the end; a failure, or a stop
// signal (stop_signals.h, which the caller holds), discards them and stops
// ffmpeg. Progress and a summary of where the time went go to `log`.
//
// Main thread, with the render window's context current and the scripts run.
#pragma once

#include "capture_options.h"

#include <cstdio>
#include <string>

struct ClipOutputs {
    std::string video;  // absolute, or empty
    std::string wav;    // absolute, or empty
    std::string ffmpeg; // the program, when there is a video
};

// Empty on success (or when a stop signal ended the run), else the failure.
std::string CaptureClip(const CaptureOptions& options, const ClipOutputs& outputs, std::FILE* log);
