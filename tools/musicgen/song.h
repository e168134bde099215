// The demo's music: the module, every note of it written here. The form
// follows music_timeline::kSections; the samples come from samples.h.
#pragma once

#include "it_module.h"

#include <string>
#include <vector>

namespace musicgen {

// The whole module, the same bytes on every call.
it_module::Module ComposeSong();

// A moment of the music the picture can answer, in ticks of the demo's 5 ms
// clock: "section" (with the section's name), "bar", and every note of the
// "kick", "snare" and "crash" channels (with its volume, 0..64).
struct SyncEvent {
    int tick;
    std::string kind;
    std::string name; // the section's, else empty
    int volume;       // the note's, else 64
    bool operator==(const SyncEvent&) const = default;
};

// The events of a module composed by ComposeSong, read from its order list
// and patterns, in time order: what plays is what the table says.
std::vector<SyncEvent> SyncEvents(const it_module::Module& m);

// The table as the content build reads it: a comment, then one event a line,
// "TICK KIND VOLUME" or "TICK section NAME".
std::string SyncTableText(const std::vector<SyncEvent>& events);

} // namespace musicgen
