#include "frame_ticks.h"

#include "clock.h"

#include <algorithm>
#include <utility>

FrameTicks::FrameTicks(std::vector<int32_t> requested, int32_t fps) : requested_(std::move(requested)), fps_(fps)
{
    std::sort(requested_.begin(), requested_.end());
    requested_.erase(std::unique(requested_.begin(), requested_.end()), requested_.end());
}

bool FrameTicks::Next(int32_t* tick)
{
    if (nextRequest_ == requested_.size()) return false;
    const int64_t request = requested_[nextRequest_];
    // Frames run only up to the last request, which is always its own frame.
    const int64_t frame = frame_ * kTicksPerSecond / fps_;
    const bool frameDue = frame < requested_.back();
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
