#include "samples.h"

#include "noise_source.h"
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace musicgen {

namespace {

using Mode = StateVariableFilter::Mode;
using it_module::Sample;

constexpr double kRate = 44100.0;
constexpr double kMiddleC = 261.6255653005986;

uint32_t C5SpeedFor(double rate, double nativeHz)
{
    return uint32_t(std::lround(rate * kMiddleC / nativeHz));
}

Buffer Silence(double seconds, double rate = kRate)
{
    return Buffer(size_t(std::lround(seconds * rate)), 0.0);
}

Sample Unpitched(const char* name, const Buffer& b, double peak, uint8_t volume, double rate = kRate)
{
    Sample s;
    s.name = name;
    s.pcm = ToPcm16(b, peak);
    s.c5Speed = uint32_t(rate);
    s.defaultVolume = volume;
    return s;
}

// A falling sine with a short click on top.
Sample Kick(NoiseSource& noise)
{
    Buffer b = Silence(0.45);
    double phase = 0;
    StateVariableFilter click(kRate, Mode::LowPass, 0.7);
    for (size_t n = 0; n < b.size(); ++n) {
        double t = double(n) / kRate;
        double hz = 46.0 + 120.0 * std::exp(-t / 0.03) + 40.0 * std::exp(-t / 0.006);
        phase += hz / kRate;
        double body = std::sin(2 * kPi * phase) * AttackDecay(t, 0.002, 0.16);
        double tick = click.Process(noise.Bipolar(), 4000.0) * std::exp(-t / 0.004);
        b[n] = Saturate(body + 0.6 * tick, 1.8);
    }
    Sample kick = Unpitched("kick", b, 0.98, 64);
    kick.globalVolume = 56;
    return kick;
}

// A short tone for the body and band-passed noise for the rattle.
Sample Snare(NoiseSource& noise)
{
    Buffer b = Silence(0.32);
    StateVariableFilter rattle(kRate, Mode::BandPass, 0.9);
    StateVariableFilter air(kRate, Mode::HighPass, 0.7);
    for (size_t n = 0; n < b.size(); ++n) {
        double t = double(n) / kRate;
        double pitch = 1.0 + 0.25 * std::exp(-t / 0.01);
        double tone = (std::sin(2 * kPi * 185.0 * pitch * t) + 0.5 * std::sin(2 * kPi * 330.0 * pitch * t)) *
                      std::exp(-t / 0.045);
        double w = noise.Bipolar();
        double hiss = (rattle.Process(w, 2800.0) + 0.5 * air.Process(w, 6000.0)) * AttackDecay(t, 0.001, 0.09);
        b[n] = Saturate(0.55 * tone + 1.1 * hiss, 1.4);
    }
    return Unpitched("snare", b, 0.95, 56);
}

// Six detuned square waves and noise, high-passed: a metallic shimmer.
Buffer Metal(NoiseSource& noise, double seconds, double cutoff)
{
    Buffer b = Silence(seconds);
    const double freqs[] = {342.0, 507.0, 616.0, 871.0, 900.0, 1334.0};
    for (double f : freqs) AddSquare(b, kRate, f, 18000.0, 0.25, f / 1000.0);
    for (double& s : b) s += 0.7 * noise.Bipolar();
    Filter(b, kRate, Mode::HighPass, cutoff, 0.8);
    Filter(b, kRate, Mode::HighPass, cutoff, 0.8);
    return b;
}

Sample Hat(NoiseSource& noise, const char* name, double seconds, double decay, uint8_t volume)
{
    Buffer b = Metal(noise, seconds, 7000.0);
    for (size_t n = 0; n < b.size(); ++n) b[n] *= AttackDecay(double(n) / kRate, 0.0005, decay);
    return Unpitched(name, b, 0.9, volume);
}

Sample Crash(NoiseSource& noise)
{
    Buffer b = Metal(noise, 1.6, 3500.0);
    for (size_t n = 0; n < b.size(); ++n) {
        double t = double(n) / kRate;
        b[n] *= AttackDecay(t, 0.002, 0.5) * (1.0 - t / 1.6);
    }
    return Unpitched("crash", b, 0.9, 44);
}

// Rising band-passed noise over one bar (2 s), at half the rate: it holds no highs worth the bytes.
Sample Riser(NoiseSource& noise)
{
    constexpr double rate = kRate / 2;
    Buffer b = Silence(2.0, rate);
    StateVariableFilter sweep(rate, Mode::BandPass, 2.5);
    for (size_t n = 0; n < b.size(); ++n) {
        double x = double(n) / double(b.size());
        double cutoff = 250.0 * std::pow(30.0, x);
        b[n] = sweep.Process(noise.Bipolar(), cutoff) * (0.1 + 0.9 * x * x) * std::min(1.0, (1.0 - x) * 60.0);
    }
    return Unpitched("riser", b, 0.8, 40, rate);
}

// A looped pitched sample: `attack` seconds of onset, then `loopPeriods` periods
// of the steady tone. `render` writes the whole buffer; its loop part must be periodic.
template <class Render>
Sample Pitched(const char* name, double nativeHz, size_t loopLength, size_t onset, Render render)
{
    Buffer b(onset + loopLength, 0.0);
    render(b);
    Sample s;
    s.name = name;
    s.pcm = ToPcm16(b, 0.9);
    s.c5Speed = C5SpeedFor(kRate, nativeHz);
    s.loop = true;
    s.loopStart = uint32_t(onset);
    s.loopEnd = uint32_t(onset + loopLength);
    return s;
}

// Saw and a square an octave down, through a low-pass that closes after the
// attack: a round bass with a pluck. The square is the bass's pitch, period 800
// samples (55.125 Hz), and the loop holds one of its periods (two of the saw's);
// the filter's cut-off stops moving where the loop begins, and has settled
// long before.
Sample Bass()
{
    constexpr size_t loop = 800;
    constexpr double hz = kRate / double(loop);
    constexpr size_t onset = loop * 20;
    Sample s = Pitched("bass", hz, loop, onset, [](Buffer& b) {
        Buffer raw(b.size(), 0.0);
        AddSaw(raw, kRate, 2 * hz, 6000.0, 0.7);
        AddSquare(raw, kRate, hz, 3000.0, 0.5);
        StateVariableFilter lp(kRate, Mode::LowPass, 1.3);
        const double loopStart = double(onset) / kRate;
        for (size_t n = 0; n < b.size(); ++n) {
            double t = std::min(double(n) / kRate, loopStart);
            double cutoff = 420.0 + 2600.0 * std::exp(-t / 0.045);
            b[n] = Saturate(lp.Process(raw[n], cutoff), 1.2);
        }
    });
    s.defaultVolume = 64;
    s.globalVolume = 46;
    return s;
}

// Five detuned saws around A-4, gently filtered and
// slowly swelling once per loop: a wide, soft pad. Frequencies are whole
// multiples of 1 Hz, so one second loops.
Sample Pad()
{
    constexpr size_t loop = size_t(kRate);
    constexpr size_t onset = loop; // one loop to settle the filter, then the loop itself
    Sample s = Pitched("pad", 220.0, loop, onset, [](Buffer& b) {
        Buffer raw(b.size(), 0.0);
        const double detune[] = {218.0, 219.0, 220.0, 221.0, 222.0};
        for (size_t i = 0; i < 5; ++i) AddSaw(raw, kRate, detune[i], 5000.0, 0.35, 0.13 * double(i));
        StateVariableFilter lp(kRate, Mode::LowPass, 0.8);
        for (size_t n = 0; n < b.size(); ++n) {
            double t = double(n) / kRate;
            b[n] = lp.Process(raw[n], 1500.0 + 500.0 * std::sin(2 * kPi * t));
        }
    });
    s.defaultVolume = 48;
    s.globalVolume = 48; // under the lead
    return s;
}

// Saw and square a few cents apart around A-5 (frequencies in steps of 2 Hz:
// half a second loops), bright but filtered; the player adds a delayed vibrato.
Sample Lead()
{
    constexpr size_t loop = size_t(kRate / 2);
    constexpr size_t onset = loop;
    Sample s = Pitched("lead", 440.0, loop, onset, [](Buffer& b) {
        Buffer raw(b.size(), 0.0);
        AddSaw(raw, kRate, 440.0, 8000.0, 0.6);
        AddSaw(raw, kRate, 442.0, 8000.0, 0.4, 0.3);
        AddSquare(raw, kRate, 438.0, 8000.0, 0.3, 0.7);
        Filter(raw, kRate, Mode::LowPass, 3800.0, 1.1);
        b = raw;
    });
    s.defaultVolume = 50;
    s.vibratoSpeed = 10;
    s.vibratoDepth = 6;
    s.vibratoRate = 20;
    return s;
}

// A plucked string: saw harmonics that die away faster the higher they are.
Sample Pluck()
{
    constexpr double hz = 440.0;
    Buffer b = Silence(0.7);
    for (int h = 1; h * hz < 8000.0; ++h) { // under 16 kHz at the arpeggio's highest note, an octave up
        double w = 2 * kPi * h * hz / kRate;
        double decay = 3.0 + 2.2 * h;
        for (size_t n = 0; n < b.size(); ++n) {
            double t = double(n) / kRate;
            b[n] += std::sin(w * double(n)) / h * std::exp(-t * decay) * std::min(1.0, t * 2000.0);
        }
    }
    Sample s;
    s.name = "pluck";
    s.pcm = ToPcm16(b, 0.9);
    s.c5Speed = C5SpeedFor(kRate, hz);
    s.defaultVolume = 40;
    return s;
}

} // namespace

std::vector<Sample> MakeSamples()
{
    NoiseSource noise(kMusicSeed);
    std::vector<Sample> samples;
    samples.push_back(Kick(noise));
    samples.push_back(Snare(noise));
    samples.push_back(Hat(noise, "closed hat", 0.14, 0.03, 40));
    samples.push_back(Hat(noise, "open hat", 0.5, 0.16, 34));
    samples.push_back(Crash(noise));
    samples.push_back(Bass());
    samples.push_back(Pad());
    samples.push_back(Lead());
    samples.push_back(Pluck());
    samples.push_back(Riser(noise));
    return samples;
}

std::vector<it_module::Instrument> MakeInstruments()
{
    using it_module::Instrument;
    enum : uint8_t { kCut = 0, kContinue = 1, kOff = 2, kFade = 3 };
    auto make = [](const char* name, Voice v, uint8_t nna) {
        Instrument ins;
        ins.name = name;
        ins.sample = v;
        ins.newNoteAction = nna;
        return ins;
    };
    std::vector<Instrument> out;
    out.push_back(make("kick", kKick, kCut));
    out.push_back(make("snare", kSnare, kContinue));
    out.push_back(make("closed hat", kClosedHat, kCut));
    out.push_back(make("open hat", kOpenHat, kCut));
    out.push_back(make("crash", kCrash, kContinue));

    // Envelope ticks are tracker ticks: 2.5 / 120 s = 20.8 ms at the song's tempo.
    Instrument bass = make("bass", kBass, kOff);
    bass.volumeEnvelope = {{64, 0}, {54, 6}, {46, 16}, {0, 19}};
    bass.sustainPoint = 2;
    out.push_back(bass);

    Instrument pad = make("pad", kPad, kOff);
    pad.volumeEnvelope = {{0, 0}, {40, 8}, {64, 20}, {0, 52}};
    pad.sustainPoint = 2;
    out.push_back(pad);

    Instrument lead = make("lead", kLead, kOff);
    lead.volumeEnvelope = {{0, 0}, {64, 1}, {50, 10}, {0, 22}};
    lead.sustainPoint = 2;
    out.push_back(lead);

    Instrument pluck = make("pluck", kPluck, kContinue);
    pluck.fadeOut = 24;
    out.push_back(pluck);

    out.push_back(make("riser", kRiser, kCut));
    return out;
}

} // namespace musicgen
