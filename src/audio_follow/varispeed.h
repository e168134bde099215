// varispeed.h: plays 16-bit stereo frames from a source at a speed that may
// change from one buffer to the next, with an exact count of where it is.
//
// The position is 32.32 fixed point in source frames: each output frame is
// the source read at the position (4-point cubic Hermite interpolation
// between its frames, which is the source frame itself where the fraction is
// 0), then the position advances by the step. Steps are whole numbers of
// 2^-32 frames, so the position is exact for any sequence of speeds: it is
// the sum of the steps and skips, with nothing rounded. At a step of 1 from
// a whole position the output is the source's frames, bit for bit.
//
// The source is read ahead by a few frames (the interpolation needs two
// after the position); before the source's first frame and after its last,
// the signal is silence. The output ends once the position has passed the
// source's last frame.
//
// Not thread-safe; the source is borrowed and must outlive the stage.
#pragma once

#include <cstdint>
#include <vector>

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Writes up to `frames` stereo frames; fewer only at the end, then 0.
    virtual int64_t Pull(int16_t* out, int64_t frames) = 0;
};

class Varispeed {
public:
    // `start`: the index of the source's next frame (0 for a fresh one).
    explicit Varispeed(FrameSource& source, int64_t start = 0);

    // Writes up to `frames` output frames, advancing by `step` (32.32) after
    // each; fewer only at the end.
    int64_t Render(int16_t* out, int64_t frames, uint64_t step);
    // Moves on by `frames` whole source frames without playing them.
    void Skip(int64_t frames);
    // The position (32.32 source frames) of the next output frame.
    int64_t Position() const { return position_; }
    // True once the position has passed the source's end.
    bool Ended() const;

private:
    // Makes the window hold source frames [first, last] as far as the source
    // has them, dropping what lies before `first`.
    void Fill(int64_t first, int64_t last);
    // Source frame `index`, channel `c`; silence outside the source.
    float Sample(int64_t index, int c) const;

    FrameSource& source_;
    std::vector<int16_t> window_; // source frames [windowStart_, windowStart_ + windowFrames_)
    int64_t windowStart_ = 0;
    int64_t windowFrames_ = 0;
    int64_t sourceFrames_ = -1; // the source's length, once it has ended
    int64_t position_ = 0;
};
