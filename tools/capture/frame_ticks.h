// frame_ticks.h: the clock values at which tolvex-capture draws frames.
//
// A frame rate is a fraction N/D of frames a second (50, or 60000/1001).
// Frame n of a schedule that starts at tick S lies at
//     S + floor(n * 200 * D / N),
// computed from n alone, so rates that are not whole divisors of 200 ticks a
// second round each frame down to its tick and never drift.
//
// No state besides its own; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FrameRate {
    int64_t frames = 50; // N
    int64_t seconds = 1; // D
};

// The largest N and D that --fps takes; with them n * 200 * D stays far
// inside 64 bits for every frame of a 31-bit clock.
inline constexpr int64_t kMaxFrameRateTerm = 1000000;

// Ticks from the schedule's start to frame n.
int64_t TicksToFrame(int64_t n, FrameRate rate);
// Frames of a clip of `ticks` ticks: those that start before its end.
int64_t FramesInTicks(int64_t ticks, FrameRate rate);

// The clock values of the frames for stills or a dump at `requested`
// ticks: 0, then frame after frame at the rate below the last requested
// tick, and each requested tick; ascending, each once. The same requests
// give the same frames. The values are made as the run takes them: only
// the requests are held, however far the last one lies.
class FrameTicks {
public:
    FrameTicks(std::vector<int32_t> requested, FrameRate rate);
    // The next clock value; false after the last one.
    bool Next(int32_t* tick);

private:
    std::vector<int32_t> requested_; // sorted, each once
    size_t nextRequest_ = 0;
    int64_t frame_ = 0;
    FrameRate rate_;
};

// The frames of a video of the clip [from, to): first the frames of the
// stills' schedule from 0 that lie before `from` (played but not shown, so
// the scenes reach the clip as they would in the whole run), then frame n
// of the clip at from + TicksToFrame(n) for every n below
// FramesInTicks(to - from).
class ClipFrames {
public:
    ClipFrames(int32_t from, int32_t to, FrameRate rate);
    // The next clock value, and whether it is a frame of the clip; false
    // after the last frame.
    bool Next(int32_t* tick, bool* inClip);
    int64_t ClipFrameCount() const { return clipFrames_; }

private:
    int32_t from_;
    FrameRate rate_;
    int64_t clipFrames_;
    int64_t before_ = 0; // frames of the schedule from 0 taken so far
    int64_t clip_ = 0;   // frames of the clip taken so far
};
