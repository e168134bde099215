// The rendered music measured section by section: where each section starts
// in the module (from libopenmpt) against the timeline, its RMS level and
// peak, and whether anything clipped.
#pragma once

#include "module_render.h"

#include <string>

namespace musicgen {

std::string LevelReport(PlayedModule& module, const Rendering& rendering);

} // namespace musicgen
