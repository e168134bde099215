// The follow controller and the varispeed stage together, driven by a
// simulated device: a device that takes buffers at its own pace (slower or
// faster than the source's clock), whose callbacks come early or late, that
// may stall (an underrun), with a source that may stand still (a starved
// timer, caught up or not), be paused with the channel, or end. The device's
// true times are known here, so the error measured is the real one: the
// musical position of each buffer's first frame against the source's time
// when the device takes it.
#include "audio_follow/follow_controller.h"
#include "audio_follow/varispeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr int16_t kLevel = 1000; // every frame of the source: silence tells holds and the end apart

// A source of `frames` frames (-1: without end).
class SteadySource final : public FrameSource {
public:
    explicit SteadySource(int64_t frames)
        : left_(frames)
    {
    }
    int64_t Pull(int16_t* out, int64_t frames) override
    {
        const int64_t n = left_ < 0 ? frames : std::min(frames, left_);
        std::fill_n(out, 2 * n, kLevel);
        if (left_ >= 0) left_ -= n;
        return n;
    }

private:
    int64_t left_;
};

struct DeviceCase {
    const char* name;
    double pace = 1;       // seconds of sound the device takes per second of the source's clock
    int64_t buffer = 2048; // frames per callback
    double jitterMs = 0;   // callbacks come up to half this early or late; the device's pace stays
    double lateAt = -1;    // the callback for the buffer taken here comes lateMs late
    double lateMs = 0;
    double stallAt = -1; // the device takes nothing for stallSeconds from here (an underrun)
    double stallSeconds = 0;
    double stopAt = -1; // the source stands still for stopSeconds from here ...
    double stopSeconds = 0;
    bool catchesUp = false;   // ... and then jumps to where it would have been
    bool paused = false;      // ... with the channel paused too (Space)
    double musicSeconds = -1; // the source's length (-1: longer than the run)
    double runSeconds = 60;
    // What must come of it:
    int skips = 0; // skips ahead, of about skipSeconds each
    double skipSeconds = 0;
    int holds = 0; // stretches of silence, of about holdSeconds each
    double holdSeconds = 0;
};

struct Playback {
    double worstError = 0; // largest |error| outside the stretches allowed to settle, seconds
    double minSpeed = 2, maxSpeed = 0;
    std::vector<double> skips, holds; // seconds each; the line-up at a start or resume not counted
    double resumeJump = 0;            // seconds that the line-up at the resume skipped or held
    double worstSpeedChangeAfterResume = 0;
    double endError = 1e9;                         // source time at the music's last output frame minus its length
    std::vector<std::pair<double, double>> errors; // (wall time, error) of every buffer played, seconds
};

// Buffer k is taken at wall time 0.02 s + k * buffer / (rate * pace), later
// by the stall once it has come. The error may settle for 3 s after the
// start, 1 s after a stall and 1 s after the source moves again.
Playback Simulate(const DeviceCase& c)
{
    SteadySource source(c.musicSeconds < 0 ? -1 : std::llround(c.musicSeconds * kRate));
    Varispeed stage(source);
    FollowController controller(kRate);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-c.jitterMs / 2000, c.jitterMs / 2000);
    const double stopEnd = c.stopAt + c.stopSeconds;
    auto sourceTime = [&](double wall) {
        if (c.stopAt < 0 || wall < c.stopAt) return wall;
        if (wall < stopEnd) return c.stopAt;
        return c.catchesUp ? wall : wall - c.stopSeconds;
    };
    auto settling = [&](double wall) {
        return wall < 3 || (c.stallAt >= 0 && wall >= c.stallAt && wall < c.stallAt + c.stallSeconds + 1) ||
               (c.stopAt >= 0 && wall >= c.stopAt && wall < stopEnd + 1);
    };

    Playback run;
    std::vector<int16_t> out(static_cast<size_t>(2 * c.buffer));
    const double period = static_cast<double>(c.buffer) / kRate / c.pace;
    double taken = 0.02;
    bool stalled = false, wasPaused = false, holding = false, first = true;
    double speedBeforePause = 0, resumedAt = -1;
    while (taken < c.runSeconds) {
        if (c.stallAt >= 0 && !stalled && taken >= c.stallAt) {
            stalled = true;
            taken += c.stallSeconds;
        }
        if (c.paused && taken >= c.stopAt && taken < stopEnd) {
            if (!wasPaused) speedBeforePause = controller.Speed();
            wasPaused = true;
            taken += period; // the channel is not rendered while paused
            continue;
        }
        const bool lineUp = first || wasPaused;
        if (wasPaused) {
            wasPaused = false;
            resumedAt = taken;
            controller.Restart();
        }
        first = false;

        double called = std::max(0.0, taken + jitter(random));
        if (c.lateAt >= 0 && taken >= c.lateAt && taken < c.lateAt + period) called += c.lateMs / 1000;
        const FollowStep step = controller.Next(std::llround(sourceTime(called) * 1e6), stage.Position(), c.buffer);
        EXPECT_GE(step.holdFrames, 0);
        EXPECT_LE(step.holdFrames, c.buffer);
        EXPECT_GE(step.skipFrames, 0);
        const double jumped = static_cast<double>(step.holdFrames + step.skipFrames) / kRate;
        if (lineUp && resumedAt == taken) run.resumeJump = jumped;
        if (!lineUp && step.skipFrames > 0) run.skips.push_back(jumped);
        if (!lineUp && step.holdFrames > 0) {
            if (holding) {
                run.holds.back() += jumped;
            } else {
                run.holds.push_back(jumped);
            }
        }
        holding = step.holdFrames == c.buffer;
        const double speed = static_cast<double>(step.step) / static_cast<double>(kUnitStep);
        run.minSpeed = std::min(run.minSpeed, speed);
        run.maxSpeed = std::max(run.maxSpeed, speed);
        if (resumedAt >= 0 && taken < resumedAt + 2) {
            run.worstSpeedChangeAfterResume = std::max(run.worstSpeedChangeAfterResume,
                                                       std::abs(speed - speedBeforePause));
        }

        std::fill_n(out.begin(), 2 * step.holdFrames, int16_t{0});
        stage.Skip(step.skipFrames);
        // The frame the device takes first after any hold, against the source then.
        const double playedFrom = taken + static_cast<double>(step.holdFrames) / kRate / c.pace;
        const double error = static_cast<double>(stage.Position()) / static_cast<double>(kUnitStep) / kRate -
                             sourceTime(playedFrom);
        const int64_t got = step.holdFrames +
                            stage.Render(out.data() + 2 * step.holdFrames, c.buffer - step.holdFrames, step.step);
        for (int64_t i = 0; i < 2 * got; ++i) {
            const bool held = i < 2 * step.holdFrames;
            // (The first frame is interpolated from silence before the music.)
            if (out[static_cast<size_t>(i)] != (held ? 0 : kLevel) && taken > 0.1 &&
                !(c.musicSeconds >= 0 && stage.Ended())) {
                ADD_FAILURE() << "frame " << i / 2 << " of the buffer at " << taken << " s is "
                              << out[static_cast<size_t>(i)];
                return run;
            }
        }
        if (!holding && !settling(taken) && !stage.Ended()) run.worstError = std::max(run.worstError, std::abs(error));
        if (!holding) run.errors.emplace_back(taken, error);
        if (got < c.buffer) {
            run.endError = sourceTime(taken + static_cast<double>(got) / kRate / c.pace) - c.musicSeconds;
            break;
        }
        taken += period;
    }
    return run;
}

TEST(FollowControllerTest, KeepsTheMusicAtTheSourcesTimeOnASimulatedDevice)
{
    const DeviceCase cases[] = {
        {.name = "device at 0.99", .pace = 0.99},
        {.name = "device at 1.01", .pace = 1.01},
        {.name = "device at 0.9925, 6 ms of jitter", .pace = 0.9925, .jitterMs = 6},
        {.name = "small buffers at 1.005, 4 ms of jitter", .pace = 1.005, .buffer = 441, .jitterMs = 4},
        {.name = "one callback 80 ms late", .pace = 0.99, .jitterMs = 3, .lateAt = 20, .lateMs = 80},
        {.name = "an underrun: the device stalls 300 ms",
         .pace = 0.99,
         .jitterMs = 3,
         .stallAt = 20,
         .stallSeconds = 0.3,
         .skips = 1,
         .skipSeconds = 0.3},
        {.name = "the source stands 300 ms and catches up",
         .pace = 1.01,
         .jitterMs = 3,
         .stopAt = 20,
         .stopSeconds = 0.3,
         .catchesUp = true},
        {.name = "the source stands 3 s",
         .pace = 1.01,
         .jitterMs = 3,
         .stopAt = 20,
         .stopSeconds = 3,
         .holds = 1,
         .holdSeconds = 3.0},
        {.name = "paused 3 s with the source",
         .pace = 1.01,
         .jitterMs = 3,
         .stopAt = 20.013,
         .stopSeconds = 3,
         .paused = true},
        {.name = "music of 30 s ends, device at 0.99", .pace = 0.99, .jitterMs = 3, .musicSeconds = 30},
        {.name = "music of 30 s ends, device at 1.01", .pace = 1.01, .jitterMs = 3, .musicSeconds = 30},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Playback run = Simulate(c);
        EXPECT_LT(run.worstError, 0.003);
        EXPECT_GE(run.minSpeed, 1 - FollowController::kMaxSpeedOffset);
        EXPECT_LE(run.maxSpeed, 1 + FollowController::kMaxSpeedOffset);
        // A device 1% off needs the speed 1% the other way, and not much
        // more; a source that stands still slows the music as far as it may.
        if (c.stopAt < 0 || c.paused) {
            EXPECT_NEAR(c.pace > 1 ? run.minSpeed : run.maxSpeed, 1 / c.pace, 0.006);
        }
        ASSERT_EQ(run.skips.size(), static_cast<size_t>(c.skips));
        for (double s : run.skips) EXPECT_NEAR(s, c.skipSeconds, 0.01);
        ASSERT_EQ(run.holds.size(), static_cast<size_t>(c.holds));
        for (double h : run.holds) EXPECT_NEAR(h, c.holdSeconds, 0.05);
        if (c.paused) {
            // Lined up at the resume by at most a buffer (what went out just
            // before the pause), with no speed burst after it.
            EXPECT_LE(run.resumeJump, static_cast<double>(c.buffer) / kRate + 0.002);
            EXPECT_LT(run.worstSpeedChangeAfterResume, 0.003);
        }
        if (c.musicSeconds >= 0) {
            EXPECT_LT(std::abs(run.endError), 0.003) << "the music ends when the source reaches its length";
        } else {
            EXPECT_EQ(run.endError, 1e9) << "the music never ended";
        }
    }
}

// A stall just short of the skip threshold leaves an error the smooth loop
// must remove by itself, with the speed held at its bound for a while. The
// integral must not learn during that time: wound up, it carries the music
// well past the source afterwards and takes seconds to come back. Measured
// on this device (the simulation is deterministic): the music falls 49 ms
// behind, catches up in about 2.5 s at the bound, overshoots by 1.8 ms and
// stays within 2 ms of the source from 2.4 s after the stall; with the
// integral learning all the while, it overshoots by 9.7 ms and takes 5.9 s.
TEST(FollowControllerTest, AnErrorJustUnderTheSkipThresholdSettlesWithoutOvershoot)
{
    constexpr double kStallAt = 20, kStall = FollowController::kJumpError - 0.001;
    const DeviceCase c = {.name = "the device stalls 49 ms",
                          .pace = 1,
                          .jitterMs = 3,
                          .stallAt = kStallAt,
                          .stallSeconds = kStall,
                          .runSeconds = 30};
    const Playback run = Simulate(c);
    EXPECT_TRUE(run.skips.empty()) << "an error under the threshold is not jumped over";
    EXPECT_TRUE(run.holds.empty());

    double behind = 0, overshoot = 0, lastOutside = kStallAt;
    for (const auto& [wall, error] : run.errors) {
        if (wall < kStallAt) continue;
        behind = std::min(behind, error);
        overshoot = std::max(overshoot, error);
        if (std::abs(error) > 0.002) lastOutside = wall;
    }
    EXPECT_LT(behind, -0.045) << "the stall put the music behind by nearly the threshold";
    EXPECT_LT(overshoot, 0.004) << "the music ran past the source after catching up";
    EXPECT_LT(lastOutside - (kStallAt + kStall), 3.5) << "seconds until the error stayed within 2 ms";
}

} // namespace
