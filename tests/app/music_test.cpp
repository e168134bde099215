/*
 * Exercises music from loading to sound, with real decoders and small files written into a
 * temporary folder that serves as the search path. Most tests start offline audio and pull frames
 * through RenderMusic; the device tests choose an SDL driver through the environment instead. The
 * sound is then judged by length, peak and pitch rather than by exact samples. Audio, clock and
 * search path are shared by the whole process, so the fixture sets them up and clears them around
 * each test.
 */
#include "app/clock.h"
#include "app/music.h"
#include "platform/audio_library.h"
#include "rpk/rpk.h"

#include "music_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int32_t kRate = 44100;

// Measurements that survive lossy decoding and resampling, where comparing samples would not.
struct Sound {
    int64_t frames = 0;
    int32_t peak = 0;
    int64_t crossings = 0; // sign changes of left + right
};

// Takes interleaved stereo, two samples to a frame. A tone crosses zero twice per cycle, so half a
// second at 440 Hz gives 22050 frames and about 440 crossings, and 440 / 2 / 0.5 is 440 Hz again.
Sound Analyse(const std::vector<int16_t>& pcm)
{
    Sound sound;
    sound.frames = static_cast<int64_t>(pcm.size() / 2);
    int previous = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        // The sum of two 16-bit samples needs an int; the peak halves it to return to the scale of
        // one channel.
        const int mono = pcm[i] + pcm[i + 1];
        sound.peak = std::max(sound.peak, std::abs(mono) / 2);
        // A sign change, with a dead zone so that rounding noise near zero
        // does not count.
        const int sign = mono > 64 ? 1 : mono < -64 ? -1 : 0;
        // The last clear sign is kept through the dead zone, so 200, 10, -200 counts as one
        // crossing and 200, 10, 200 as none.
        if (sign != 0 && previous != 0 && sign != previous) ++sound.crossings;
        if (sign != 0) previous = sign;
    }
    return sound;
}

// Everything RenderMusic gives, in chunks of an odd size.
std::vector<int16_t> RenderAll()
{
    std::vector<int16_t> pcm;
    std::vector<int16_t> chunk(2 * 1000);
    // The bound ends the loop even if the music never does.
    for (int guard = 0; guard < 100000; ++guard) {
        int64_t got = RenderMusic(chunk.data(), 1000);
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got * 2);
        // A chunk that is not filled marks the end of the music.
        if (got < 1000) break;
    }
    return pcm;
}

// Gives each test its own folder, search path and forgotten music state. Tests that loop over
// files call TearDown and SetUp themselves between rows, so both must work several times on one
// object.
class MusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Root().empty());
        searchPath = dir.Root().string() + "/";
        ASSERT_EQ(AddSearchPath(searchPath.c_str()), 1);
        ForgetMusicState();
    }
    void TearDown() override
    {
        StopTimer();
        StopAudio();
        AudioFree(); // channels made without a device too
        // A loaded stream still holds its resource, so that hold is given back before the search
        // path goes. A module's was already returned by LoadMusic.
        if (MusicStatus().musicIsStream && MusicStatus().streamHandle != 0) ReleaseRes(MusicStatus().musicName.c_str());
        FreeSearchPath(searchPath.c_str());
        // The environment belongs to the process: a driver left set here would be picked up by the
        // next test that starts audio.
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // The timeline clock running from 0, as in the playing phase: played
    // music keeps to it.
    static void RunClock()
    {
        // SetClock leaves the clock stopped, so StartClock has to come after it.
        StartTimer();
        SetClock(0, false);
        StartClock();
    }

    void Put(const std::string& name, const Bytes& bytes) { dir.Write(name, bytes); }
    void PutTone(const std::string& name, const ToneFile& tone)
    {
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(WriteTone(dir.Path(name), tone)) << name;
    }

    // How many holds the resource `name` has: one GetRes and ReleaseRes of our own around it.
    int HoldsOf(const std::string& name)
    {
        uint32_t size = 0;
        if (GetRes(name.c_str(), &size) == nullptr) return -1;
        // ReleaseRes returns the holds that remain, so our own is not counted: 0 means nobody else
        // holds the resource. A name that cannot be found gives -1.
        return ReleaseRes(name.c_str());
    }

    TempDir dir;
    std::string searchPath;
};

TEST_F(MusicTest, StreamsAndModulesComeOutAsSoundOfTheirLengthAndPitch)
{
    struct Case {
        const char* name;
        ToneFile tone; // format 0: the tiny module
        double seconds, hertz, slackSeconds;
        bool stream;
    };
    // The MP3 row gets more slack because that format works in whole frames of 1152 samples and
    // pads the ends: two frames at 44100 Hz are 0.052 s, just inside 0.06.
    const Case cases[] = {
        {"tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0.5, 440}, 0.5, 440, 0.002, true},
        {"tone.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.5, 440}, 0.5, 440, 0.002, true},
        {"tone.mp3", {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 1.0, 440}, 1.0, 440, 0.06, true},
        // 64 rows at speed 6, 125 BPM: 64 * 6 * 0.02 s, and libopenmpt adds a
        // tenth of a second past the song's end. A 64-byte square at period
        // 428: 3546895 / 428 / 64 = 129.5 Hz.
        {"tune.mod", {}, 7.78, 129.5, 0.02, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tone.format == 0) {
            Put(c.name, TinyModule());
        } else {
            PutTone(c.name, c.tone);
        }
        StartOfflineAudio(kRate);
        LoadMusic(c.name);
        EXPECT_EQ(MusicStatus().musicIsStream, c.stream ? 1 : 0);
        ASSERT_NE(c.stream ? MusicStatus().streamHandle : MusicStatus().musicHandle, 0u);
        const Sound sound = Analyse(RenderAll());
        EXPECT_NEAR(static_cast<double>(sound.frames) / kRate, c.seconds, c.slackSeconds);
        EXPECT_GT(sound.peak, 4000) << "real sound, not near-silence";
        const double hertz = static_cast<double>(sound.crossings) / 2 / (static_cast<double>(sound.frames) / kRate);
        // Three percent allows 440 Hz to read between 426.8 and 453.2.
        EXPECT_NEAR(hertz, c.hertz, c.hertz * 0.03);
        EXPECT_EQ(RenderMusic(nullptr, 0), 0);
        // Drops this row's audio, resource hold and search path, so that the next file starts from
        // a clean state.
        TearDown();
        SetUp();
    }
}

TEST(MusicNameTest, ANameWithAStreamKindAnywhereIsAStream)
{
    struct Case {
        const char* name;
        bool stream;
    };
    // The kind is looked for as plain text anywhere in the name, not as an extension.
    const Case cases[] = {
        {".\\z_Velmar.it", false}, {"song.xm", false}, {"a.mp3", true},        {"a.mp2", true}, {"a.mp1", true},
        {"a.ogg", true},           {"a.wav", true},    {"ogg\\tune.it", true}, // a directory part counts
        {"wavetable.s3m", true},                                               // so does a word that contains one
        {"A.OGG", false},                                                      // letter case counts
        {"a.mp4", false},          {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsStreamName(c.name), c.stream) << c.name;
    }
}

TEST_F(MusicTest, AModuleIsGivenBackAtOnceAStreamIsHeld)
{
    Put("tune.mod", TinyModule());
    PutTone("tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.2, 440});
    StartOfflineAudio(kRate);
    LoadMusic("tune.mod");
    ASSERT_NE(MusicStatus().musicHandle, 0u);
    EXPECT_EQ(HoldsOf("tune.mod"), 0) << "the module player keeps its own copy";

    // Loaded over the module without stopping first: the new music replaces the old.
    LoadMusic("tone.wav");
    ASSERT_NE(MusicStatus().streamHandle, 0u);
    EXPECT_EQ(HoldsOf("tone.wav"), 1) << "the stream plays from the resource";
    EXPECT_EQ(MusicStatus().musicName, "tone.wav");
}

TEST_F(MusicTest, AModuleUnderAStreamNameIsTriedAsAStreamAndStaysSilent)
{
    // The name contains "ogg" while the bytes are a module; the name alone decides which decoder
    // is tried.
    Put("ogg_tune.mod", TinyModule());
    StartOfflineAudio(kRate);
    LoadMusic("ogg_tune.mod");
    EXPECT_EQ(MusicStatus().musicIsStream, 1);
    EXPECT_EQ(MusicStatus().musicHandle, 0u) << "never loaded as a module";
    const Sound sound = Analyse(RenderAll());
    // The decoder may produce some noise from such bytes, so the limit is the level the other
    // tests demand of real sound, not zero.
    EXPECT_LT(sound.peak, 4000) << "what the stream decoder made of a module is no tune";
}

TEST_F(MusicTest, AMissingResourceOrAudioOffGivesASilentRun)
{
    // A rate of 0 leaves audio off. The calls that follow must still be accepted and do nothing.
    StartAudio(0);
    EXPECT_EQ(MusicStatus().audioReady, 0);
    LoadMusic("nothing-here.it");
    // The name is kept even though nothing was loaded.
    EXPECT_EQ(MusicStatus().musicName, "nothing-here.it");
    EXPECT_EQ(MusicStatus().musicHandle, 0u);
    EXPECT_EQ(MusicStatus().streamHandle, 0u);
    PlayMusic();
    PauseMusic();
    ResumeMusic();
    EXPECT_FALSE(IsMusicPlaying());
    int16_t pcm[8] = {};
    EXPECT_EQ(RenderMusic(pcm, 4), 0);
    StopAudio();
}

TEST_F(MusicTest, LoadMusicTellsWhyTheRunIsSilent)
{
    Put("tune.mod", TinyModule());
    // The same bytes go under a module name and a stream name, so both decoders get to refuse
    // them.
    Put("noise.it", Bytes(300, 0x5A));
    Put("noise.wav", Bytes(300, 0x5A));
    const struct {
        const char* name;
        MusicLoad result;
        const char* text;
    } cases[] = {
        {"tune.mod", MusicLoad::kLoaded, ""},
        {"nothing-here.it", MusicLoad::kMissing, "no music \"nothing-here.it\" found: the sound is silent"},
        {"noise.it", MusicLoad::kUndecodable, "the music \"noise.it\" cannot be decoded: the sound is silent"},
        {"noise.wav", MusicLoad::kUndecodable, "the music \"noise.wav\" cannot be decoded: the sound is silent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartOfflineAudio(kRate);
        EXPECT_EQ(LoadMusic(c.name), c.result);
        EXPECT_EQ(SilentMusicText(c.name, c.result), c.text);
        TearDown();
        SetUp();
    }
}

// The sound SDL's disk driver wrote: 16-bit stereo frames.
std::vector<int16_t> Written(const std::string& path, size_t fromByte)
{
    Bytes bytes = GetFile(path);
    std::vector<int16_t> pcm;
    // Rounds down to a whole 4-byte frame, so that left and right are not swapped or split: byte
    // 10 becomes 8.
    for (size_t i = fromByte & ~size_t{3}; i + 1 < bytes.size(); i += 2) {
        // Samples are stored low byte first; FF FF makes 65535, which the cast turns into -1.
        pcm.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return pcm;
}

// Polls the growing file. After 20 seconds it returns without failing, and the caller's own checks
// must notice that sound is missing.
void WaitForBytes(const std::string& path, size_t bytes)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetFile(path).size() < bytes && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(MusicTest, TheDeviceplaysPausesAndResumes)
{
    const std::string out = dir.Path("device.raw");
    // SDL reads these variables when its audio starts, so they must be set before StartAudio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // Thirty seconds is far longer than the waits below normally take, so silence comes from the
    // pause and not from the end of the file.
    PutTone("long.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 30.0, 440});
    StartAudio(kRate);
    ASSERT_EQ(MusicStatus().audioReady, 1);
    ASSERT_STREQ(AudioDriverName(), "disk");
    LoadMusic("long.wav");
    EXPECT_FALSE(IsMusicPlaying()) << "loaded, not started";
    RunClock();
    PlayMusic();
    EXPECT_TRUE(IsMusicPlaying());
    // Bytes in one second: 44100 frames of 4 bytes, 176400.
    const size_t second = kRate * 4;
    WaitForBytes(out, second / 2);
    const Sound playing = Analyse(Written(out, 0));
    EXPECT_GT(playing.peak, 8000);

    // As Space does: the clock, then the music.
    PauseClock();
    PauseMusic();
    EXPECT_FALSE(IsMusicPlaying());
    // What the device was writing when the pause came may still be tone.
    const size_t paused = GetFile(out).size() + second / 4;
    // Waits for another quarter second beyond the part skipped, so that there are about 11025
    // frames to judge.
    WaitForBytes(out, paused + second / 4);
    const Sound silence = Analyse(Written(out, paused));
    EXPECT_GT(silence.frames, 0);
    EXPECT_EQ(silence.peak, 0) << "nothing plays while paused";

    StartClock();
    ResumeMusic();
    EXPECT_TRUE(IsMusicPlaying());
    // Skips a quarter second again, since the device may still be writing silence from the pause.
    const size_t resumed = GetFile(out).size() + second / 4;
    WaitForBytes(out, resumed + second / 4);
    EXPECT_GT(Analyse(Written(out, resumed)).peak, 8000);
    StopAudio();
    EXPECT_EQ(MusicStatus().audioReady, 0);
}

TEST_F(MusicTest, MusicStopsPlayingAtItsEnd)
{
    // SDL's dummy driver discards the sound but goes on asking for it, so the music runs to its
    // end without any hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PutTone("short.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.1, 440});
    StartAudio(kRate);
    ASSERT_EQ(MusicStatus().audioReady, 1);
    LoadMusic("short.wav");
    RunClock();
    PlayMusic();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (IsMusicPlaying() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(IsMusicPlaying());
}

TEST_F(MusicTest, PlayedMusicKeepsToTheClockRenderedMusicDoesNot)
{
    PutTone("long.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 3.0, 440});
    StartOfflineAudio(kRate);
    LoadMusic("long.wav");
    std::vector<int16_t> pcm(2 * 1000);
    // Only rendered: the decoder's frames from the start, whatever the clock says.
    WriteClock(200);
    // The clock stands at 200, yet the position counts from the start, because PlayMusic has not
    // been called.
    ASSERT_EQ(RenderMusic(pcm.data(), 1000), 1000);
    EXPECT_EQ(AudioChannelPosition(MusicStatus().streamHandle), 1000);
    // Played (no device here, so rendered in its place): lined up with the
    // clock, 200 ticks = 1 s, at once.
    PlayMusic();
    ASSERT_EQ(RenderMusic(pcm.data(), 1000), 1000);
    // A tick is 5 ms, so 200 ticks are 44100 frames; the 1000 just rendered bring the position to
    // 45100.
    EXPECT_EQ(AudioChannelPosition(MusicStatus().streamHandle), kRate + 1000);
    WriteClock(0);
}

TEST_F(MusicTest, WithoutADeviceNothingPlaysButTheMusicStillRenders)
{
    // SDL knows no driver of this name, so opening a device fails on every machine.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Put("tune.mod", TinyModule());
    StartAudio(kRate);
    EXPECT_EQ(MusicStatus().audioReady, 0);
    // The rate is kept without a device, because rendering still needs it.
    EXPECT_EQ(MusicStatus().audioRate, kRate);
    LoadMusic("tune.mod");
    ASSERT_NE(MusicStatus().musicHandle, 0u);
    PlayMusic();
    EXPECT_FALSE(IsMusicPlaying());
    PauseMusic();
    ResumeMusic();
    std::vector<int16_t> pcm(2 * 4410);
    // A tenth of a second, well inside the tune, so the request must be filled completely.
    EXPECT_EQ(RenderMusic(pcm.data(), 4410), 4410);
    EXPECT_GT(Analyse(pcm).peak, 4000);
    StopAudio();
}

} // namespace
