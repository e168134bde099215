// The synthesised samples: loops that join without a seam, and pitched voices
// that sound the notes they are asked for when libopenmpt plays them.
#include "it_module.h"
#include "module_render.h"
#include "samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// A looped sample is periodic: the samples just before the loop start equal
// those just before its end, so the jump back joins the tone where it left off.
TEST(Samples, LoopsAreWholePeriods)
{
    const auto samples = musicgen::MakeSamples();
    ASSERT_EQ(samples.size(), size_t(musicgen::kVoiceCount));
    int looped = 0;
    for (const auto& s : samples) {
        if (!s.loop) continue;
        ++looped;
        ASSERT_GE(s.loopStart, 64u) << s.name;
        int worst = 0;
        for (uint32_t k = 1; k <= 64; ++k)
            worst = std::max(worst, std::abs(s.pcm[s.loopStart - k] - s.pcm[s.loopEnd - k]));
        EXPECT_LE(worst, 64) << s.name << ": the loop does not hold whole periods";
    }
    EXPECT_EQ(looped, 3); // bass, pad, lead
}

// Where the autocorrelation of the middle of `r` peaks near the period of
// `expectedHz`: the pitch heard, within about a tenth of a semitone.
double HeardPitch(const musicgen::Rendering& r, double from, double to, double expectedHz)
{
    std::vector<double> mono;
    for (size_t i = size_t(from * r.rate); i < size_t(to * r.rate); ++i)
        mono.push_back(double(r.samples[2 * i]) + r.samples[2 * i + 1]);
    auto corr = [&](int lag) {
        double sum = 0;
        for (size_t i = 0; i + size_t(lag) < mono.size(); ++i) sum += mono[i] * mono[i + size_t(lag)];
        return sum;
    };
    int lo = int(r.rate / (expectedHz * 1.06)), hi = int(r.rate / (expectedHz / 1.06)) + 1;
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (corr(lag) > corr(best)) best = lag;
    if (corr(best) < 0.5 * corr(0)) return 0; // nothing repeats near that period
    // A half-period that repeats the tone nearly as well means it sounds an octave up.
    if (corr(best / 2) > 0.8 * corr(0)) return 2 * r.rate / double(best);
    double a = corr(best - 1), b = corr(best), c = corr(best + 1);
    double shift = (a - c) / (2 * (a - 2 * b + c));
    return r.rate / (best + shift);
}

musicgen::Rendering PlayOneNote(musicgen::Voice voice, uint8_t note)
{
    it_module::Module m;
    m.initialTempo = 125;
    m.channelPan = {32};
    m.orders = {0};
    m.samples = musicgen::MakeSamples();
    m.instruments = musicgen::MakeInstruments();
    it_module::Pattern p(64, 1);
    p.At(0, 0) = {note, uint8_t(voice), 64, 0, 0};
    m.patterns = {p};
    EXPECT_EQ(it_module::CheckModule(m), "");
    std::string error;
    auto played = musicgen::PlayedModule::Open(it_module::WriteModule(m), error);
    EXPECT_NE(played, nullptr) << error;
    return played ? played->Render(48000) : musicgen::Rendering{};
}

TEST(Samples, PitchedVoicesSoundTheirNotes)
{
    struct Row {
        const char* name;
        musicgen::Voice voice;
        uint8_t note; // C-5 is 60
        double hz;
        double from, to; // the part of the note to listen to
    };
    const Row rows[] = {
        {"bass A-2", musicgen::kBass, 33, 55.0, 0.2, 0.7},      {"bass E-2", musicgen::kBass, 28, 41.203, 0.2, 0.7},
        {"pad A-4", musicgen::kPad, 57, 220.0, 0.5, 1.2},       {"pad C-5", musicgen::kPad, 60, 261.626, 0.5, 1.2},
        {"lead A-5", musicgen::kLead, 69, 440.0, 0.05, 0.3},    {"lead E-6", musicgen::kLead, 76, 659.255, 0.05, 0.3},
        {"pluck A-5", musicgen::kPluck, 69, 440.0, 0.02, 0.25},
    };
    for (const Row& row : rows) {
        musicgen::Rendering r = PlayOneNote(row.voice, row.note);
        ASSERT_GT(r.Frames(), size_t(row.to * 48000)) << row.name;
        double heard = HeardPitch(r, row.from, row.to, row.hz);
        EXPECT_NEAR(1200.0 * std::log2(heard / row.hz), 0.0, 12.0) << row.name << " sounds " << heard << " Hz";
    }
}

} // namespace
