#include "audio_follow/follow_controller.h"

#include <algorithm>
#include <cmath>

namespace {

// The loop: error -> low-pass (kFilterSeconds) -> speed = 1 - kProportional *
// error + the integral of -kIntegral * error. With the music's position the
// integral of the speed, the two gains place both closed-loop poles near
// 1 rad/s (about critically damped), so a device that changes its rate by 1%
// moves the error by a few ms at most, back to 0 within about 5 s, and the
// filter keeps callback jitter of a few ms from reaching the speed as more
// than a few hundredths of a per cent.
constexpr double kProportional = 2.0;  // speed per second of error
constexpr double kIntegral = 1.0;      // speed per second of error, per second
constexpr double kFilterSeconds = 0.2; // time constant of the error's low-pass

} // namespace

FollowController::FollowController(int32_t rate)
    : rate_(rate > 0 ? rate : 1)
{
}

FollowStep FollowController::Next(int64_t sourceMicroseconds, int64_t position, int64_t frames)
{
    const double seconds = static_cast<double>(std::max<int64_t>(frames, 0)) / rate_;
    const double error = static_cast<double>(position) / static_cast<double>(kUnitStep) / rate_ -
                         static_cast<double>(sourceMicroseconds) * 1e-6;
    if (holding_) return Hold(error, frames);
    if (restart_) {
        restart_ = false;
        return Jump(error, frames);
    }

    if (std::abs(error) > kJumpError) {
        // Not part of the smooth loop until it proves lasting: one late
        // buffer must not pull the speed.
        const int sign = error > 0 ? 1 : -1;
        if (sign != beyondSign_) {
            beyondSign_ = sign;
            beyondFor_ = 0;
        }
        if (beyondFor_ >= (sign < 0 ? kSkipConfirm : kHoldConfirm)) return Jump(error, frames);
        beyondFor_ += seconds;
        return {0, 0, Step()};
    }
    beyondSign_ = 0;
    beyondFor_ = 0;

    filtered_ += (1 - std::exp(-seconds / kFilterSeconds)) * (error - filtered_);
    const double learnt = std::clamp(integral_ - kIntegral * filtered_ * seconds, -kMaxSpeedOffset, kMaxSpeedOffset);
    const double wanted = 1 - kProportional * filtered_ + learnt;
    speed_ = std::clamp(wanted, 1 - kMaxSpeedOffset, 1 + kMaxSpeedOffset);
    // The integral learns only while the speed can follow it: a speed held
    // at its bound by a large error must not wind it up.
    if (wanted == speed_ || std::abs(learnt) < std::abs(integral_)) integral_ = learnt;
    return {0, 0, Step()};
}

uint64_t FollowController::Step() const
{
    return static_cast<uint64_t>(std::llround(speed_ * static_cast<double>(kUnitStep)));
}

FollowStep FollowController::Jump(double error, int64_t frames)
{
    filtered_ = 0;
    beyondSign_ = 0;
    beyondFor_ = 0;
    if (error < 0) return {0, std::llround(-error * rate_), Step()};
    return Hold(error, frames);
}

// Silence for as long as the music is ahead, measured anew at each buffer:
// a source that still stands still keeps the music waiting.
FollowStep FollowController::Hold(double error, int64_t frames)
{
    const int64_t held = std::clamp<int64_t>(std::llround(error * rate_), 0, std::max<int64_t>(frames, 0));
    holding_ = held == frames && held > 0;
    return {held, 0, Step()};
}
