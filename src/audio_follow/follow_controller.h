// follow_controller.h: keeps a channel's musical position at a time source's
// time, one device buffer at a time.
//
// The audio device asks for a buffer of output frames; the controller is told
// the source's time now and the exact musical position (in source frames) of
// the first frame it is about to hand out, and answers how to play that
// buffer (FollowStep): at which speed, and whether to jump first.
//
// - Small errors are corrected smoothly: the speed (source frames per output
//   frame) is 1 minus a proportional and an integral term of the filtered
//   error, kept within 1 +- kMaxSpeedOffset. The integral term learns a device
//   that runs steadily slow or fast (a disk driver at 0.99, a crystal off by
//   a few parts in ten thousand), so the error settles at 0, not at an offset.
// - An error beyond kJumpError that lasts is removed at once: music behind by
//   that much for kSkipConfirm (the device stalled: an underrun) skips ahead;
//   music ahead by that much for kHoldConfirm (the source stands still) holds
//   with silence until the source has caught up. A hold waits longer, since a
//   source that stood still briefly (its timer thread starved) comes back by
//   itself: the timeline's timer catches up late ticks at once. A single late
//   buffer (callback jitter) is beyond the threshold only once and changes
//   nothing.
// - Restart (the channel starts or resumes) lines the music up at the next
//   buffer with a jump of its own: the sound starts there anyway, so a skip
//   or a hold of up to a buffer is not heard, while a correction by speed
//   would be. Nothing else about a pause is seen here: the channel is not
//   rendered while paused, and the source stands still with it.
//
// Positions are 32.32 fixed point (whole frames in the high 32 bits), so the
// caller's accounting is exact: the speed it hands out is the step that the
// varispeed stage adds per output frame, and the next call is told the
// resulting position, not a sum of rounded speeds. Time here is counted in
// output frames handed out; the controller reads no clock of its own.
//
// A plain class: no device, no threads; the audio layer calls it on the
// device's thread under its lock.
#pragma once

#include <cstdint>

struct FollowStep {
    int64_t holdFrames = 0; // output frames of silence first (the music waits)
    int64_t skipFrames = 0; // source frames dropped before playing on (the music jumps ahead)
    uint64_t step = 0;      // source frames per output frame, 32.32, for the rest of the buffer
};

inline constexpr int kPositionFractionBits = 32;
inline constexpr uint64_t kUnitStep = uint64_t{1} << kPositionFractionBits;

class FollowController {
public:
    // Speed stays within 1 +- this.
    static constexpr double kMaxSpeedOffset = 0.02;
    // An error beyond this (seconds) is jumped over once it has lasted
    // kSkipConfirm (music behind) or kHoldConfirm (music ahead).
    static constexpr double kJumpError = 0.050;
    static constexpr double kSkipConfirm = 0.100;
    static constexpr double kHoldConfirm = 0.500;

    // `rate`: output frames a second (the source plays at the same rate).
    explicit FollowController(int32_t rate);

    // How to play the next `frames` output frames, when the source stands at
    // `sourceMicroseconds` and the first of them would be taken at
    // `position` (32.32 source frames). The hold is at most `frames`.
    FollowStep Next(int64_t sourceMicroseconds, int64_t position, int64_t frames);
    // The next call lines the music up with the source at once.
    void Restart() { restart_ = true; }

    // The speed of the last buffer, and the filtered error in seconds
    // (positive: the music is ahead of the source).
    double Speed() const { return speed_; }
    double Error() const { return filtered_; }

private:
    FollowStep Jump(double error, int64_t frames);
    FollowStep Hold(double error, int64_t frames);
    uint64_t Step() const;

    double rate_;
    double filtered_ = 0; // low-pass of the error, seconds
    double integral_ = 0; // the speed offset learnt, within +- kMaxSpeedOffset
    double speed_ = 1;
    double beyondFor_ = 0; // seconds of output for which the error has stayed beyond kJumpError
    int beyondSign_ = 0;
    bool holding_ = false; // silence until the source has caught up
    bool restart_ = true;
};
