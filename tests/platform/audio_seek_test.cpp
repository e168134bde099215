// Moving a channel's music (AudioChannelSeek), for modules and streams,
// rendered without a device against a fake clock as the device would take it.
#include "platform/audio_library.h"
#include "platform/music_decoder.h"

#include "music_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
// The follow controller's tolerance: beyond this a channel jumps.
constexpr double kTolerance = 0.050;

int64_t fakeMicroseconds = 0;
int64_t FakeNow()
{
    return fakeMicroseconds;
}

class AudioSeekTest : public testing::Test {
protected:
    void SetUp() override
    {
        AudioSetRate(kRate);
        fakeMicroseconds = 0;
    }
    void TearDown() override { AudioFree(); }

    Bytes Tone(const ToneFile& tone)
    {
        const std::string path = dir.Path("tone.wav");
        EXPECT_TRUE(WriteTone(path, tone));
        return GetFile(path);
    }

    // Renders `seconds` following the fake clock, which runs on from
    // `from` seconds with the frames handed out; the worst distance of the
    // position from the clock, in seconds.
    static double FollowFor(uint32_t handle, double from, double seconds)
    {
        constexpr int64_t kBuffer = 1024;
        std::vector<int16_t> buffer(2 * kBuffer);
        double worst = 0;
        for (int64_t taken = 0; taken < static_cast<int64_t>(seconds * kRate); taken += kBuffer) {
            fakeMicroseconds = std::llround((from + static_cast<double>(taken) / kRate) * 1e6);
            const double error = static_cast<double>(AudioChannelPosition(handle)) / kRate -
                                 static_cast<double>(fakeMicroseconds) * 1e-6;
            worst = std::max(worst, std::abs(error));
            if (AudioChannelRender(handle, buffer.data(), kBuffer) != kBuffer) break;
        }
        return worst;
    }

    TempDir dir;
};

TEST_F(AudioSeekTest, AFollowingChannelMovesForwardAndBackAndKeepsToTheClock)
{
    const Bytes module = TinyModule(); // 7.68 s
    const Bytes stream = Tone({SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 8.0, 440});
    const struct {
        const char* name;
        const Bytes& bytes;
        bool isStream;
        double exact; // how near the place asked for the music lands (s)
    } cases[] = {{"module", module, false, 0.0001}, {"stream", stream, true, 0.0001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<uint32_t>(c.bytes.size());
        const uint32_t handle = c.isStream ? AudioStreamCreate(c.bytes.data(), size)
                                           : AudioMusicLoad(c.bytes.data(), size);
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(AudioChannelPreBuffer(handle));
        ASSERT_TRUE(AudioChannelFollow(handle, FakeNow));
        EXPECT_LT(FollowFor(handle, 0.0, 1.0), kTolerance);

        // Forward past what was decoded ahead, then back before where it stood.
        for (const double to : {5.0, 0.5, 2.25}) {
            SCOPED_TRACE(to);
            const int64_t frame = std::llround(to * kRate);
            const int64_t reached = AudioChannelSeek(handle, frame);
            EXPECT_NEAR(static_cast<double>(reached) / kRate, to, c.exact);
            EXPECT_EQ(AudioChannelPosition(handle), reached);
            EXPECT_LT(FollowFor(handle, to, 1.0), kTolerance) << "the music follows the clock from the new place";
        }
        EXPECT_EQ(AudioChannelSeek(handle + 1, 0), -1) << "no such channel";
        AudioChannelFree(handle);
    }
}

TEST_F(AudioSeekTest, AStreamMovedThereSoundsAsTheStreamDoesThere)
{
    // At the output rate nothing is resampled: the frames after the move are
    // the file's own frames from that place, which a fresh decoder gives.
    const Bytes tone = Tone({SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 3.0, 441});
    const uint32_t handle = AudioStreamCreate(tone.data(), static_cast<uint32_t>(tone.size()));
    ASSERT_NE(handle, 0u);
    std::vector<int16_t> skipped(2 * kRate);
    ASSERT_EQ(AudioChannelRender(handle, skipped.data(), kRate), kRate);

    constexpr int64_t kAt = 12345; // back, to a frame that is no buffer's edge
    ASSERT_EQ(AudioChannelSeek(handle, kAt), kAt);
    std::vector<int16_t> moved(2 * 4000);
    ASSERT_EQ(AudioChannelRender(handle, moved.data(), 4000), 4000);

    std::unique_ptr<MusicDecoder> fresh = OpenStreamDecoder(tone.data(), tone.size(), kRate);
    ASSERT_NE(fresh, nullptr);
    std::vector<int16_t> reference(2 * (kAt + 4000));
    ASSERT_EQ(fresh->Render(reference.data(), kAt + 4000), static_cast<size_t>(kAt + 4000));
    EXPECT_TRUE(std::equal(moved.begin(), moved.end(), reference.begin() + 2 * kAt));

    // Past the end it stands at the end, and a channel that had ended plays again once moved back.
    const int64_t end = AudioChannelSeek(handle, 10 * kRate);
    EXPECT_EQ(end, 3 * kRate);
    EXPECT_EQ(AudioChannelRender(handle, moved.data(), 4000), 0);
    ASSERT_EQ(AudioChannelSeek(handle, 0), 0);
    EXPECT_EQ(AudioChannelRender(handle, moved.data(), 4000), 4000);
    AudioChannelFree(handle);
}

} // namespace
