/*
 * Builds waveforms from sine partials, shapes them with filters, envelopes and saturation, and
 * turns the result into 16-bit samples. The oscillators add to what the buffer already holds, so
 * several calls layer into one sound. Levels stay relative until ToPcm16 scales the buffer by its
 * loudest sample.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace musicgen {

namespace {

// Sums harmonics h = 1, 1 + step, ... of `frequency` with amplitude 1/h.
void AddHarmonics(Buffer& out, double rate, double frequency, double maxHz, double gain, double phase, int step)
{
    // frequency must be above zero, or h * frequency never passes maxHz.
    for (int h = 1; h * frequency <= maxHz; h += step) {
        double w = 2.0 * kPi * h * frequency / rate;
        double a = gain / h;
        double p = 2.0 * kPi * h * phase;
        for (size_t n = 0; n < out.size(); ++n) out[n] += a * std::sin(w * double(n) + p);
    }
}

} // namespace

void AddSaw(Buffer& out, double rate, double frequency, double maxHarmonicHz, double gain, double phase)
{
    // The sum of sin(hx)/h peaks near pi/2, so 2/pi brings the saw to about `gain`.
    AddHarmonics(out, rate, frequency, maxHarmonicHz, gain * (2.0 / kPi), phase, 1);
}

void AddSquare(Buffer& out, double rate, double frequency, double maxHarmonicHz, double gain, double phase)
{
    AddHarmonics(out, rate, frequency, maxHarmonicHz, gain * (4.0 / kPi), phase, 2);
}

// low and band carry over between calls, so samples must arrive in order, with one filter per
// signal.
double StateVariableFilter::Process(double in, double cutoffHz)
{
    // Twice per sample at half the coefficient's rate keeps it stable up to rate / 3.
    double f = 2.0 * std::sin(kPi * std::min(cutoffHz, rate / 3.0) / (2.0 * rate));
    double high = 0;
    for (int pass = 0; pass < 2; ++pass) {
        low += f * band;
        high = in - low - damping * band;
        band += f * high;
    }
    switch (mode) {
    case Mode::LowPass:
        return low;
    case Mode::BandPass:
        return band;
    case Mode::HighPass:
        return high;
    }
    return low;
}

void Filter(Buffer& samples, double rate, StateVariableFilter::Mode mode, double cutoffHz, double q)
{
    StateVariableFilter filter(rate, mode, q);
    for (double& s : samples) s = filter.Process(s, cutoffHz);
}

double AttackDecay(double t, double attack, double timeConstant)
{
    // An attack of 0 skips this division for t >= 0.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / timeConstant);
}

double Saturate(double x, double drive)
{
    // Dividing by tanh(drive) keeps an input of 1 at 1; drive must not be 0.
    return std::tanh(x * drive) / std::tanh(drive);
}

std::vector<int16_t> ToPcm16(const Buffer& samples, double peak)
{
    double most = 0;
    for (double s : samples) most = std::max(most, std::fabs(s));
    // Silence gets scale 0, avoiding a division by zero.
    double scale = most > 0 ? peak * 32767.0 / most : 0.0;
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i] * scale, -32767.0, 32767.0)));
    return pcm;
}

} // namespace musicgen
