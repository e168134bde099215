// The demo's music: the module, every note of it written here. The form
// follows music_timeline::kSections; the samples come from samples.h.
#pragma once

#include "it_module.h"

namespace musicgen {

// The whole module, the same bytes on every call.
it_module::Module ComposeSong();

} // namespace musicgen
