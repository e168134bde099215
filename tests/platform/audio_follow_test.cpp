// Following a time source through the audio layer's own calls, without a
// device: channels rendered with AudioChannelRender as the device would take
// them, against a fake clock that the test moves.
#include "platform/audio_library.h"
#include "platform/music_decoder.h"

#include "music_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;

int64_t fakeMicroseconds = 0;
int64_t FakeNow()
{
    return fakeMicroseconds;
}

// Everything `render` hands out, asked for `chunk` frames at a time.
template <typename Render>
std::vector<int16_t> All(int64_t chunk, Render render)
{
    std::vector<int16_t> pcm;
    std::vector<int16_t> part(static_cast<size_t>(2 * chunk));
    for (int guard = 0; guard < 1000000; ++guard) {
        const int64_t got = render(part.data(), chunk);
        pcm.insert(pcm.end(), part.begin(), part.begin() + 2 * got);
        if (got < chunk) break;
    }
    return pcm;
}

// The pitch of a tone, from the sign changes of its left channel.
double Hertz(const std::vector<int16_t>& pcm)
{
    int64_t changes = 0;
    int previous = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const int sign = pcm[i] > 64 ? 1 : pcm[i] < -64 ? -1 : 0;
        if (sign != 0 && previous != 0 && sign != previous) ++changes;
        if (sign != 0) previous = sign;
    }
    return static_cast<double>(changes) / 2 / (static_cast<double>(pcm.size() / 2) / kRate);
}

class AudioFollowTest : public testing::Test {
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

    TempDir dir;
};

TEST_F(AudioFollowTest, AChannelThatFollowsNothingHandsOutItsDecodersFramesBitForBit)
{
    const Bytes module = TinyModule();
    // Resampled from 22050 Hz, so the stream's own converter is in the path too.
    const Bytes stream = Tone({SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0.7, 440});
    const struct {
        const char* name;
        const Bytes& bytes;
        bool isStream;
    } cases[] = {{"module", module, false}, {"stream", stream, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<uint32_t>(c.bytes.size());
        const uint32_t handle = c.isStream ? AudioStreamCreate(c.bytes.data(), size)
                                           : AudioMusicLoad(c.bytes.data(), size);
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(AudioChannelPreBuffer(handle));
        const std::vector<int16_t> played = All(1000, [&](int16_t* out, int64_t frames) {
            return AudioChannelRender(handle, out, frames);
        });

        std::unique_ptr<MusicDecoder> decoder = c.isStream ? OpenStreamDecoder(c.bytes.data(), c.bytes.size(), kRate)
                                                           : OpenModuleDecoder(c.bytes.data(), c.bytes.size(), kRate);
        ASSERT_NE(decoder, nullptr);
        const std::vector<int16_t> decoded = All(4096, [&](int16_t* out, int64_t frames) {
            return static_cast<int64_t>(decoder->Render(out, static_cast<size_t>(frames)));
        });
        EXPECT_GT(decoded.size(), static_cast<size_t>(kRate)) << "more than half a second of sound";
        EXPECT_TRUE(played == decoded) << played.size() << " values against " << decoded.size();
        EXPECT_EQ(AudioChannelPosition(handle), static_cast<int64_t>(decoded.size() / 2));
        AudioChannelFree(handle);
    }
}

TEST_F(AudioFollowTest, AFollowingChannelKeepsToItsTimeSource)
{
    const Bytes tone = Tone({SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 40.0, 441});
    const uint32_t handle = AudioStreamCreate(tone.data(), static_cast<uint32_t>(tone.size()));
    ASSERT_NE(handle, 0u);
    EXPECT_FALSE(AudioChannelFollow(handle + 1, FakeNow)) << "no such channel";
    ASSERT_TRUE(AudioChannelFollow(handle, FakeNow));

    // A device that takes 0.99 s of sound per second of the source's time,
    // 2048 frames a buffer; the source runs on by itself, and stands 300 ms
    // ahead after an underrun at 20 s.
    constexpr int64_t kBuffer = 2048;
    std::vector<int16_t> buffer(2 * kBuffer);
    std::vector<int16_t> late; // the sound from 10 s to 18 s
    double worst = 0;
    int64_t taken = 0;
    double lost = 0;
    for (int i = 0; taken < 30 * kRate; ++i) {
        const double seconds = static_cast<double>(taken) / kRate / 0.99 + lost;
        if (seconds >= 20 && lost == 0) lost = 0.3;
        fakeMicroseconds = std::llround((static_cast<double>(taken) / kRate / 0.99 + lost) * 1e6);
        const double error = static_cast<double>(AudioChannelPosition(handle)) / kRate -
                             static_cast<double>(fakeMicroseconds) * 1e-6;
        if (seconds > 5 && !(seconds >= 20 && seconds < 21)) worst = std::max(worst, std::abs(error));
        ASSERT_EQ(AudioChannelRender(handle, buffer.data(), kBuffer), kBuffer);
        if (seconds >= 10 && seconds < 18) late.insert(late.end(), buffer.begin(), buffer.end());
        taken += kBuffer;
    }
    EXPECT_LT(worst, 0.003) << "the channel's position keeps to the source within 3 ms, the underrun caught up";
    EXPECT_NEAR(Hertz(late), 441 / 0.99, 0.5) << "by playing faster, not by skipping";

    // Without a source it plays on at speed 1: the position moves by what it hands out.
    ASSERT_TRUE(AudioChannelFollow(handle, nullptr));
    const int64_t before = AudioChannelPosition(handle);
    ASSERT_EQ(AudioChannelRender(handle, buffer.data(), kBuffer), kBuffer);
    EXPECT_EQ(AudioChannelPosition(handle), before + kBuffer);
}

} // namespace
