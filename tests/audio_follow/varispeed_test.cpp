// The varispeed stage: bit for bit at speed 1, every output frame taken at
// the position it reports (a ramp, which the cubic reproduces exactly, tells
// where each frame was read), the position the exact sum of steps and skips,
// and the end where the position passes the source's last frame.
#include "audio_follow/follow_controller.h"
#include "audio_follow/varispeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Hands out `frames` given frames, in pieces no larger than `piece` (a
// decoder may give fewer than asked only at its end; this one is honest).
class VectorSource final : public FrameSource {
public:
    explicit VectorSource(std::vector<int16_t> pcm)
        : pcm_(std::move(pcm))
    {
    }
    int64_t Pull(int16_t* out, int64_t frames) override
    {
        const int64_t n = std::min<int64_t>(frames, static_cast<int64_t>(pcm_.size() / 2) - at_);
        std::copy_n(pcm_.begin() + 2 * at_, 2 * n, out);
        at_ += n;
        return n;
    }

private:
    std::vector<int16_t> pcm_;
    int64_t at_ = 0;
};

TEST(VarispeedTest, AtSpeedOneItHandsOutTheSourceBitForBit)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<int16_t> pcm(2 * 20011);
    for (int16_t& v : pcm) v = static_cast<int16_t>(value(random));
    pcm[0] = -32768;
    pcm[1] = 32767;
    VectorSource source(pcm);
    Varispeed stage(source);
    std::vector<int16_t> out;
    std::vector<int16_t> chunk(2 * 997);
    for (int64_t got = 997; got == 997;) {
        got = stage.Render(chunk.data(), 997, kUnitStep);
        out.insert(out.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    EXPECT_EQ(out, pcm);
    EXPECT_TRUE(stage.Ended());
    EXPECT_EQ(stage.Position(), int64_t{20011} << kPositionFractionBits);
    EXPECT_EQ(stage.Render(chunk.data(), 10, kUnitStep), 0);
}

TEST(VarispeedTest, EveryFrameIsReadAtThePositionItReportsWhateverTheSpeedsAndSkips)
{
    // Left counts the frames up, right down: a straight line, which the
    // cubic reproduces, so each output value is the position it was read at.
    constexpr int64_t kFrames = 30000;
    std::vector<int16_t> pcm(2 * kFrames);
    for (int64_t i = 0; i < kFrames; ++i) {
        pcm[static_cast<size_t>(2 * i)] = static_cast<int16_t>(i);
        pcm[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(-i);
    }
    VectorSource source(pcm);
    Varispeed stage(source);
    std::mt19937 random(11);
    std::uniform_int_distribution<uint64_t> step(static_cast<uint64_t>(0.98 * static_cast<double>(kUnitStep)),
                                                 static_cast<uint64_t>(1.02 * static_cast<double>(kUnitStep)));
    std::uniform_int_distribution<int64_t> length(1, 700);
    std::uniform_int_distribution<int64_t> skip(0, 900);
    std::vector<int16_t> out(2 * 700);
    int64_t expected = 0; // the position worked out here, exactly
    int checked = 0;
    while (!stage.Ended()) {
        const uint64_t s = step(random);
        const int64_t n = length(random);
        const int64_t got = stage.Render(out.data(), n, s);
        for (int64_t j = 0; j < got; ++j, expected += static_cast<int64_t>(s)) {
            const double at = static_cast<double>(expected) / static_cast<double>(kUnitStep);
            // Within the ramp (frame 0 is read against silence before it).
            if (at < 1 || at > kFrames - 3) continue;
            ASSERT_NEAR(out[static_cast<size_t>(2 * j)], at, 0.52) << "output frame " << j << " read at " << at;
            ASSERT_NEAR(out[static_cast<size_t>(2 * j + 1)], -at, 0.52);
            ++checked;
        }
        ASSERT_EQ(stage.Position(), expected);
        if (got < n) break;
        const int64_t k = skip(random) < 300 ? skip(random) : 0;
        stage.Skip(k);
        expected += k << kPositionFractionBits;
        ASSERT_EQ(stage.Position(), expected);
    }
    EXPECT_GT(checked, 10000);
    EXPECT_TRUE(stage.Ended());
    EXPECT_GE(expected, kFrames << kPositionFractionBits) << "the output ends only past the last frame";
}

TEST(VarispeedTest, TheOutputEndsWhereThePositionPassesTheLastFrame)
{
    const struct {
        double speed;
        int64_t skip; // at the start
    } cases[] = {{1.0, 0}, {0.98, 0}, {1.02, 0}, {1.013, 600}, {1.0, 1000}, {1.0, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        SCOPED_TRACE(c.skip);
        VectorSource source(std::vector<int16_t>(2 * 1000, 7));
        Varispeed stage(source);
        stage.Skip(c.skip);
        const auto s = static_cast<uint64_t>(std::llround(c.speed * static_cast<double>(kUnitStep)));
        std::vector<int16_t> out(2 * 3000);
        const int64_t got = stage.Render(out.data(), 3000, s);
        // The frames at positions skip + n * s that lie before frame 1000.
        const int64_t before = std::max<int64_t>(0, 1000 - c.skip) << kPositionFractionBits;
        const auto want = static_cast<int64_t>((static_cast<uint64_t>(before) + s - 1) / s);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(stage.Ended());
    }
}

} // namespace
