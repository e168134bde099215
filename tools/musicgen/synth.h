// The building blocks the samples are made of: band-limited oscillators
// summed from harmonics, a state-variable filter, envelopes, and the step
// from floating point to 16-bit PCM.
//
// Everything works on whole buffers at a given sample rate. Oscillators that
// feed a looped sample take frequencies that are whole multiples of
// rate / loopLength, so the loop is seamless.
#pragma once

#include <cstdint>
#include <vector>

namespace musicgen {

using Buffer = std::vector<double>;

inline constexpr double kPi = 3.14159265358979323846;

// Adds a sawtooth (all harmonics, 1/h) of `frequency` Hz with harmonics up to
// `maxHarmonicHz`, scaled by `gain`, starting at `phase` (0..1).
void AddSaw(Buffer& out, double rate, double frequency, double maxHarmonicHz, double gain, double phase = 0.0);
// The same with odd harmonics only: a square wave.
void AddSquare(Buffer& out, double rate, double frequency, double maxHarmonicHz, double gain, double phase = 0.0);

// A two-pole state-variable filter (Chamberlin form, oversampled twice for
// stability at high cut-offs). Cut-off may change per sample.
class StateVariableFilter {
public:
    enum class Mode { LowPass, BandPass, HighPass };
    StateVariableFilter(double sampleRate, Mode filterMode, double q)
        : rate(sampleRate)
        , mode(filterMode)
        , damping(1.0 / q)
    {
    }
    double Process(double in, double cutoffHz);

private:
    double rate;
    Mode mode;
    double damping;
    double low = 0, band = 0;
};

// Runs the whole buffer through a filter with a fixed cut-off.
void Filter(Buffer& samples, double rate, StateVariableFilter::Mode mode, double cutoffHz, double q);

// Exponential decay to 1/e over `timeConstant` seconds, after `attack` s of linear rise.
double AttackDecay(double t, double attack, double timeConstant);

// Soft saturation that keeps small signals linear.
double Saturate(double x, double drive);

// Scales to a peak of `peak` (of full scale) and rounds to 16-bit PCM.
std::vector<int16_t> ToPcm16(const Buffer& samples, double peak);

} // namespace musicgen
