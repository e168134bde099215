/*
 * Resamples a pulled stereo stream at a variable step. Render asks Fill for the four frames around
 * the position, interpolates them through Sample and advances the position. The source's length
 * stays unknown until a pull comes up short, so Ended can turn true in the middle of a Render
 * call.
 */
#include "audio_follow/varispeed.h"

#include "audio_follow/follow_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Frames the window holds at most: what one pull of the source fills.
constexpr int64_t kWindowCapacity = 4096;

} // namespace

Varispeed::Varispeed(FrameSource& source, int64_t start)
    : source_(source)
    , window_(static_cast<size_t>(2 * kWindowCapacity))
    , windowStart_(std::max<int64_t>(start, 0))
    , position_(windowStart_ << kPositionFractionBits)
{
}

bool Varispeed::Ended() const
{
    return sourceFrames_ >= 0 && (position_ >> kPositionFractionBits) >= sourceFrames_;
}

void Varispeed::Skip(int64_t frames)
{
    // Never past what the position can hold (13 hours at 44.1 kHz).
    const int64_t room = (std::numeric_limits<int64_t>::max() >> kPositionFractionBits) - 1 -
                         (position_ >> kPositionFractionBits);
    if (frames > 0) position_ += std::min(frames, room) << kPositionFractionBits;
}

// Does nothing once the end is known or `last` is already held. Otherwise at most three frames
// survive the drop, so room is never 0, which would loop forever.
void Varispeed::Fill(int64_t first, int64_t last)
{
    if (sourceFrames_ >= 0 || windowStart_ + windowFrames_ > last) return;
    auto drop = [&] {
        const int64_t gone = std::min(first - windowStart_, windowFrames_);
        if (gone <= 0) return;
        std::copy(window_.begin() + 2 * gone, window_.begin() + 2 * windowFrames_, window_.begin());
        windowStart_ += gone;
        windowFrames_ -= gone;
    };
    drop();
    while (sourceFrames_ < 0 && windowStart_ + windowFrames_ <= last) {
        const int64_t room = kWindowCapacity - windowFrames_;
        const int64_t got = std::clamp<int64_t>(source_.Pull(window_.data() + 2 * windowFrames_, room), 0, room);
        windowFrames_ += got;
        // A short pull marks the end: 904 frames into an empty window starting at 4096 give a
        // length of 5000.
        if (got < room) sourceFrames_ = windowStart_ + windowFrames_;
        drop(); // a skip may have gone past all that was pulled
    }
}

float Varispeed::Sample(int64_t index, int c) const
{
    // At the start index -1 is asked for and reads as silence.
    if (index < windowStart_ || index >= windowStart_ + windowFrames_) return 0;
    return window_[static_cast<size_t>(2 * (index - windowStart_) + c)];
}

int64_t Varispeed::Render(int16_t* out, int64_t frames, uint64_t step)
{
    int64_t n = 0;
    for (; n < frames && !Ended(); ++n) {
        const int64_t i = position_ >> kPositionFractionBits;
        Fill(i - 1, i + 2);
        if (Ended()) break; // the source's end, learnt by reading it
        // The fraction's top 24 bits: exact as a float.
        const float t = static_cast<float>((position_ & (kUnitStep - 1)) >> 8) * 0x1p-24f;
        for (int c = 0; c < 2; ++c) {
            const float xm1 = Sample(i - 1, c), x0 = Sample(i, c), x1 = Sample(i + 1, c), x2 = Sample(i + 2, c);
            const float c1 = 0.5f * (x1 - xm1);
            const float c2 = xm1 - 2.5f * x0 + 2 * x1 - 0.5f * x2;
            const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
            const float y = ((c3 * t + c2) * t + c1) * t + x0;
            // The cubic can overshoot its inputs: 0, 32767, 32767, 0 at t = 0.5 gives about 36863,
            // clamped to 32767.
            out[2 * n + c] = static_cast<int16_t>(std::clamp(std::lrint(y), -32768L, 32767L));
        }
        position_ += static_cast<int64_t>(step);
    }
    return n;
}
