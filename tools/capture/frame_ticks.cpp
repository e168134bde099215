/*
 * Computes at which clock ticks frames are drawn, in whole numbers only. FrameTicks merges the
 * regular frames with the requested ticks; ClipFrames runs the schedule from 0 up to the clip and
 * then starts a new one at `from`.
 */
#include "frame_ticks.h"

#include "app/clock.h"

#include <algorithm>
#include <utility>

int64_t TicksToFrame(int64_t n, FrameRate rate)
{
    // Multiplies before dividing: at 60000/1001, frame 3 lies at 600,600 / 60,000 = 10, while
    // three steps of a rounded 3 would give 9.
    return n * kTicksPerSecond * rate.seconds / rate.frames;
}

int64_t FramesInTicks(int64_t ticks, FrameRate rate)
{
    if (ticks <= 0) return 0;
    // Frame n starts before the end when n * 200 * D / N < ticks (exactly,
    // not rounded): n < ticks * N / (200 * D), rounded up.
    const int64_t perFrame = kTicksPerSecond * rate.seconds;
    // 10 ticks at 50 frames a second: (500 + 199) / 200 = 3 frames, at 0, 4 and 8.
    return (ticks * rate.frames + perFrame - 1) / perFrame;
}

FrameTicks::FrameTicks(std::vector<int32_t> requested, FrameRate rate)
    : requested_(std::move(requested))
    , rate_(rate)
{
    std::sort(requested_.begin(), requested_.end());
    requested_.erase(std::unique(requested_.begin(), requested_.end()), requested_.end());
}

bool FrameTicks::Next(int32_t* tick)
{
    // Also covers an empty request list, for which back() below would be invalid.
    if (nextRequest_ == requested_.size()) return false;
    const int64_t request = requested_[nextRequest_];
    // Frames run only up to the last request, which is always its own frame.
    const int64_t frame = TicksToFrame(frame_, rate_);
    const bool frameDue = frame < requested_.back();
    // Takes the smaller of the next frame and the next request: requests 6 and 10 at 50 frames a
    // second give 0, 4, 6, 8, 10.
    if (frameDue && frame <= request) {
        ++frame_;
        if (frame == request) ++nextRequest_;
        *tick = static_cast<int32_t>(frame);
        return true;
    }
    ++nextRequest_;
    *tick = static_cast<int32_t>(request);
    return true;
}

ClipFrames::ClipFrames(int32_t from, int32_t to, FrameRate rate)
    : from_(from)
    , rate_(rate)
    , clipFrames_(FramesInTicks(int64_t{to} - from, rate))
{
}

bool ClipFrames::Next(int32_t* tick, bool* inClip)
{
    const int64_t before = TicksToFrame(before_, rate_);
    // With `from` 10 at 50 frames a second, 0, 4 and 8 come first as unshown frames, then the clip
    // at 10, 14, 18.
    if (before < from_) {
        ++before_;
        *tick = static_cast<int32_t>(before);
        *inClip = false;
        return true;
    }
    if (clip_ == clipFrames_) return false;
    *tick = static_cast<int32_t>(from_ + TicksToFrame(clip_++, rate_));
    *inClip = true;
    return true;
}
