/*
 * Builds a text table that sets the played module against the timeline. Start times come from
 * seeking the module to each section's order; the levels come from samples already rendered, cut
 * at the timeline's times. The seeks move the module's play position, which is why it is not
 * const.
 */
#include "level_report.h"

#include "timeline.h"

#include <cmath>
#include <cstdio>

namespace musicgen {

std::string LevelReport(PlayedModule& module, const Rendering& rendering)
{
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line, "duration %.3f s (timeline %.3f s), rendered %.3f s at %d Hz\n",
                  module.DurationSeconds(), music_timeline::kEndTick / double(music_timeline::kClockTicksPerSecond),
                  double(rendering.Frames()) / rendering.rate, rendering.rate);
    out += line;
    out += "section  start (module / timeline)    RMS dBFS   peak dBFS  clipped  side dB\n";
    for (const auto& s : music_timeline::kSections) {
        // Uses the bar number as an order number, which holds while one order lasts one bar.
        double at = module.OrderStartSeconds(s.firstBar);
        double from = s.StartTick() / double(music_timeline::kClockTicksPerSecond);
        double to = s.EndTick() / double(music_timeline::kClockTicksPerSecond);
        Level l = MeasureLevel(rendering, from, to);
        // A peak of 0.5 prints as -6.0 dB; silence prints -200, as its logarithm would be minus
        // infinity.
        std::snprintf(line, sizeof line, "%-8s %8.3f s / %8.3f s  %9.1f  %9.1f  %7zu  %7.1f\n", s.name, at, from,
                      l.rmsDb, l.peak > 0 ? 20.0 * std::log10(l.peak) : -200.0, l.clipped, l.sideDb);
        out += line;
    }
    // The end lies far past the music; MeasureLevel cuts it to the last frame.
    Level all = MeasureLevel(rendering, 0, 1e9);
    std::snprintf(line, sizeof line, "whole                                  %9.1f  %9.1f  %7zu  %7.1f\n", all.rmsDb,
                  all.peak > 0 ? 20.0 * std::log10(all.peak) : -200.0, all.clipped, all.sideDb);
    out += line;
    return out;
}

} // namespace musicgen
