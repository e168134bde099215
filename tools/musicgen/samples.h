// The module's samples, each synthesised here from oscillators, noise,
// envelopes and filters. Pitched samples are tuned so that note C-5 sounds
// middle C (261.63 Hz); their loops hold whole periods of every partial, so
// they sustain without a seam.
#pragma once

#include "it_module.h"

#include <vector>

namespace musicgen {

// Sample and instrument numbers (1-based, as patterns name them).
enum Voice : uint8_t {
    kKick = 1,
    kSnare,
    kClosedHat,
    kOpenHat,
    kCrash,
    kBass,
    kPad,
    kLead,
    kPluck,
    kRiser,
    kVoiceCount = kRiser,
};

// The samples in Voice order; the same bytes on every call.
std::vector<it_module::Sample> MakeSamples();

// Instruments in Voice order: each plays its own sample, with the envelope
// and new-note action that voice needs.
std::vector<it_module::Instrument> MakeInstruments();

} // namespace musicgen
