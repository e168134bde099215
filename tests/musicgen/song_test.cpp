// The demo's music as the demo's player hears it: libopenmpt loads the
// composed module, its bars start where the timeline says, and its rendering
// has sound in every section and bar, never clips, and ends in silence.
#include "it_module.h"
#include "module_render.h"
#include "song.h"
#include "timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

using music_timeline::kClockTicksPerBar;
using music_timeline::kClockTicksPerSecond;

constexpr int kRate = 48000;
const double kPeakCeiling = std::pow(10.0, -0.3 / 20); // -0.3 dBFS

double Seconds(int ticks)
{
    return ticks / double(kClockTicksPerSecond);
}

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
        EXPECT_LE(l.peak, kPeakCeiling) << "section " << s.name;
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

// The climax (section d) stands out by more than level: at least 1.5 dB
// above every other section and with more parts playing than the theme's
// first statement (b); the mix is wide (the side at least -12 dB against
// the mid) and loud, near full scale without passing -0.3 dBFS.
TEST_F(Song, HasAClimaxAWideImageAndAFullLevel)
{
    const auto& sections = music_timeline::kSections;
    auto level = [&](size_t index) {
        const auto& s = sections[index];
        return musicgen::MeasureLevel(*rendering, Seconds(s.StartTick()), Seconds(s.EndTick()));
    };
    const size_t d = 4;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i != d) {
            EXPECT_GE(level(d).rmsDb, level(i).rmsDb + 1.5) << "section " << sections[i].name;
        }
    }
    const musicgen::Level whole = musicgen::MeasureLevel(*rendering, 0, 1e9);
    EXPECT_GE(whole.sideDb, -12.0);
    EXPECT_LE(whole.peak, kPeakCeiling);
    EXPECT_GE(whole.rmsDb, -17.5);

    // The channels that play a note in a section's bars.
    it_module::Module m = musicgen::ComposeSong();
    auto parts = [&](size_t index) {
        std::set<int> channels;
        const auto& s = sections[index];
        for (int bar = s.firstBar; bar < s.firstBar + s.bars; ++bar) {
            const it_module::Pattern& p = m.patterns[m.orders[size_t(bar)]];
            for (int row = 0; row < p.rows; ++row)
                for (int c = 0; c < p.channels; ++c)
                    if (p.At(row, c).note < it_module::kNoNote) channels.insert(c);
        }
        return channels.size();
    };
    EXPECT_GT(parts(d), parts(2));
}

// The sync table is read from the module itself: every section starts where
// the timeline says, the kicks of section a fall on its beats, and a kick
// moved in a pattern moves its event.
TEST_F(Song, SyncTableFollowsTheModule)
{
    it_module::Module m = musicgen::ComposeSong();
    const std::vector<musicgen::SyncEvent> events = musicgen::SyncEvents(m);
    for (const auto& s : music_timeline::kSections) {
        const bool found = std::any_of(events.begin(), events.end(), [&](const musicgen::SyncEvent& e) {
            return e.kind == "section" && e.name == s.name && e.tick == s.StartTick();
        });
        EXPECT_TRUE(found) << s.name;
    }
    const auto& a = music_timeline::kSections[1];
    std::vector<int> kicks;
    for (const auto& e : events)
        if (e.kind == "kick" && e.tick >= a.StartTick() && e.tick < a.EndTick()) kicks.push_back(e.tick);
    ASSERT_EQ(kicks.size(), size_t(a.bars * 4));
    for (size_t i = 0; i < kicks.size(); ++i) EXPECT_EQ(kicks[i], a.StartTick() + int(i) * 96);
    EXPECT_TRUE(
        std::is_sorted(events.begin(), events.end(),
                       [](const musicgen::SyncEvent& x, const musicgen::SyncEvent& y) { return x.tick < y.tick; }));

    // Move the first kick of section a's first pattern one row later, in a
    // copy of that pattern used by that bar alone.
    m.patterns.push_back(m.patterns[m.orders[size_t(a.firstBar)]]);
    m.orders[size_t(a.firstBar)] = uint8_t(m.patterns.size() - 1);
    it_module::Pattern& p = m.patterns.back();
    std::swap(p.At(0, 0), p.At(1, 0));
    const std::vector<musicgen::SyncEvent> moved = musicgen::SyncEvents(m);
    const auto kickAt = [&](int tick) {
        return std::any_of(moved.begin(), moved.end(),
                           [&](const musicgen::SyncEvent& e) { return e.kind == "kick" && e.tick == tick; });
    };
    EXPECT_FALSE(kickAt(a.StartTick()));
    EXPECT_TRUE(kickAt(a.StartTick() + 24));
    EXPECT_NE(musicgen::SyncTableText(moved), musicgen::SyncTableText(events));
    EXPECT_NE(musicgen::SyncTableText(events).find("3072 kick 64\n"), std::string::npos);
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
