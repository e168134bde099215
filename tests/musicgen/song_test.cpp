// The demo's music as the demo's player hears it: libopenmpt loads the
// composed module, its bars start where the timeline says, and its rendering
// has sound in every section and bar, never clips, and ends in silence.
#include "it_module.h"
#include "module_render.h"
#include "song.h"
#include "timeline.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using music_timeline::kClockTicksPerBar;
using music_timeline::kClockTicksPerSecond;

constexpr int kRate = 48000;

double Seconds(int ticks) { return ticks / double(kClockTicksPerSecond); }

class Song : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        it_module::Module m = musicgen::ComposeSong();
        ASSERT_EQ(it_module::CheckModule(m), "");
        bytes = new std::vector<uint8_t>(it_module::WriteModule(m));
        std::string error;
        played = musicgen::PlayedModule::Open(*bytes, error).release();
        ASSERT_NE(played, nullptr) << error;
        rendering = new musicgen::Rendering(played->Render(kRate));
    }
    static void TearDownTestSuite()
    {
        delete rendering;
        delete played;
        delete bytes;
    }
    static std::vector<uint8_t>* bytes;
    static musicgen::PlayedModule* played;
    static musicgen::Rendering* rendering;
};

std::vector<uint8_t>* Song::bytes = nullptr;
musicgen::PlayedModule* Song::played = nullptr;
musicgen::Rendering* Song::rendering = nullptr;

TEST_F(Song, IsTheSameBytesEveryTime)
{
    EXPECT_EQ(it_module::WriteModule(musicgen::ComposeSong()), *bytes);
}

TEST_F(Song, LastsAsLongAsTheTimeline)
{
    EXPECT_NEAR(played->DurationSeconds(), Seconds(music_timeline::kEndTick), 0.001);
    // The rendering stops at the song's end, not at a loop or a stray order.
    EXPECT_NEAR(double(rendering->Frames()) / kRate, Seconds(music_timeline::kEndTick), 0.25);
}

TEST_F(Song, EveryBarStartsOnItsClockTick)
{
    ASSERT_EQ(played->OrderCount(), music_timeline::kTotalBars);
    for (int bar = 0; bar < music_timeline::kTotalBars; ++bar)
        EXPECT_NEAR(played->OrderStartSeconds(bar), Seconds(bar * kClockTicksPerBar), 0.0005) << "bar " << bar;
}

TEST_F(Song, EverySectionAndBarHasSoundAndNothingClips)
{
    for (const auto& s : music_timeline::kSections) {
        musicgen::Level l = musicgen::MeasureLevel(*rendering, Seconds(s.StartTick()), Seconds(s.EndTick()));
        EXPECT_GT(l.rmsDb, -30.0) << "section " << s.name;
        EXPECT_LT(l.peak, 0.95) << "section " << s.name;
        EXPECT_EQ(l.clipped, 0u) << "section " << s.name;
    }
    for (int bar = 0; bar < music_timeline::kTotalBars; ++bar) {
        double from = Seconds(bar * kClockTicksPerBar);
        musicgen::Level l = musicgen::MeasureLevel(*rendering, from, from + Seconds(kClockTicksPerBar));
        EXPECT_GT(l.rmsDb, -42.0) << "bar " << bar;
    }
}

TEST_F(Song, TheSectionsDiffer)
{
    // The breakdown drops the kick and bass: it is clearly quieter than the
    // sections around it, and the intro is the quietest part.
    auto level = [&](int index) {
        const auto& s = music_timeline::kSections[size_t(index)];
        return musicgen::MeasureLevel(*rendering, Seconds(s.StartTick()), Seconds(s.EndTick())).rmsDb;
    };
    EXPECT_LT(level(3), level(2) - 2.0);
    EXPECT_LT(level(3), level(4) - 2.0);
    for (int i = 1; i < 6; ++i) EXPECT_LT(level(0), level(i)) << "section " << i;
}

TEST_F(Song, EndsOnAChordThatFadesToSilence)
{
    const double end = Seconds(music_timeline::kEndTick);
    const double lastChord = Seconds(music_timeline::kFinalChordBar * kClockTicksPerBar);
    musicgen::Level hit = musicgen::MeasureLevel(*rendering, lastChord, lastChord + 0.5);
    musicgen::Level tail = musicgen::MeasureLevel(*rendering, end - 0.2, end + 1.0);
    EXPECT_GT(hit.rmsDb, -24.0);
    EXPECT_LT(tail.rmsDb, -70.0);
}

} // namespace
