/*
 * Wraps a libopenmpt module for offline use and measures and stores what it plays. Open hands over
 * a PlayedModule that owns the handle and destroys it with itself. Render and OrderStartSeconds
 * share the handle's single play position, so Render rewinds first. MeasureLevel and WavFile need
 * just the finished Rendering and do not touch the module.
 */
#include "module_render.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

namespace musicgen {

namespace {

openmpt_module* Handle(void* m)
{
    return static_cast<openmpt_module*>(m);
}

} // namespace

std::unique_ptr<PlayedModule> PlayedModule::Open(std::span<const uint8_t> bytes, std::string& error)
{
    int code = 0;
    const char* message = nullptr;
    openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                           openmpt_error_func_store, nullptr, &code, &message, nullptr);
    // Failure may come without a message, so a general text stands in. The library allocated the
    // message, so it is copied into `error` before it is freed.
    if (m == nullptr) {
        error = message ? message : "libopenmpt does not take the module";
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    // Play to the end once; never loop.
    openmpt_module_set_repeat_count(m, 0);
    return std::unique_ptr<PlayedModule>(new PlayedModule(m));
}

PlayedModule::~PlayedModule()
{
    openmpt_module_destroy(Handle(module));
}

double PlayedModule::DurationSeconds() const
{
    return openmpt_module_get_duration_seconds(Handle(module));
}

int PlayedModule::OrderCount() const
{
    return openmpt_module_get_num_orders(Handle(module));
}

double PlayedModule::OrderStartSeconds(int order)
{
    return openmpt_module_set_position_order_row(Handle(module), order, 0);
}

Rendering PlayedModule::Render(int rate)
{
    openmpt_module_set_position_seconds(Handle(module), 0.0);
    Rendering r;
    r.rate = rate;
    constexpr size_t kChunk = 4096;
    std::vector<float> chunk(2 * kChunk);
    for (;;) {
        // Counts frames, not floats: 4096 frames fill the 8192 floats of `chunk`. With a repeat
        // count of 0 it returns 0 at the song's end, which ends the loop.
        size_t got = openmpt_module_read_interleaved_float_stereo(Handle(module), rate, kChunk, chunk.data());
        if (got == 0) break;
        r.samples.insert(r.samples.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(2 * got));
    }
    return r;
}

Level MeasureLevel(const Rendering& r, double fromSeconds, double toSeconds)
{
    // Both ends are clamped to the rendering, and `to` is exclusive, so sections that meet share
    // no frame.
    size_t from = std::min(r.Frames(), size_t(std::max(0.0, fromSeconds) * r.rate));
    size_t to = std::min(r.Frames(), size_t(std::max(0.0, toSeconds) * r.rate));
    Level level;
    double sum = 0, mid = 0, side = 0;
    for (size_t i = 2 * from; i < 2 * to; ++i) {
        double s = r.samples[i];
        sum += s * s;
        level.peak = std::max(level.peak, std::fabs(s));
        if (std::fabs(s) > 1.0) ++level.clipped;
        // Odd indices are the right channel, so the pair is complete here with the left one just
        // before it.
        if (i % 2 == 1) {
            const double m = (r.samples[i - 1] + s) / 2, d = (r.samples[i - 1] - s) / 2;
            mid += m * m;
            side += d * d;
        }
    }
    // Divides by samples of both channels, two a frame: a constant 0.5 gives -6.0 dB. Silence or
    // an empty range keeps the default -200.
    if (to > from && sum > 0) level.rmsDb = 10.0 * std::log10(sum / double(2 * (to - from)));
    if (mid > 0 && side > 0) level.sideDb = 10.0 * std::log10(side / mid);
    return level;
}

std::vector<uint8_t> WavFile(const Rendering& r)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    const uint32_t dataBytes = uint32_t(r.samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(2); // stereo
    u32(uint32_t(r.rate));
    // Bytes per second at 4 bytes a frame: 176400 at 44100 Hz.
    u32(uint32_t(r.rate) * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(dataBytes);
    // Clamping comes before the conversion, so a sample of 1.2 becomes 32767 and does not wrap to
    // a negative value.
    for (float s : r.samples) u16(uint16_t(int16_t(std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0))));
    return out;
}

} // namespace musicgen
