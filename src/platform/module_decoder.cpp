// Tracker modules through libopenmpt's C interface.
#include "platform/music_decoder.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

namespace {

class ModuleDecoder final : public MusicDecoder {
public:
    ModuleDecoder(openmpt_module* m, int32_t r)
        : module(m)
        , rate(r)
    {
    }
    ~ModuleDecoder() override { openmpt_module_destroy(module); }
    ModuleDecoder(const ModuleDecoder&) = delete;
    ModuleDecoder& operator=(const ModuleDecoder&) = delete;

    size_t Render(int16_t* out, size_t frames) override
    {
        size_t written = 0;
        // libopenmpt may hand out fewer frames than asked before the end.
        while (written < frames) {
            size_t got = openmpt_module_read_interleaved_stereo(module, rate, frames - written, out + 2 * written);
            if (got == 0) break;
            written += got;
        }
        return written;
    }

    int64_t Seek(int64_t frame) override
    {
        // libopenmpt moves to the start of a row, the next one after the
        // time asked for: ask for earlier times until it lands before the
        // frame, then decode the rest of the way.
        const double target = static_cast<double>(frame) / rate;
        double back = 0;
        double at = 0;
        for (int tries = 0; tries < 16; ++tries) {
            at = openmpt_module_set_position_seconds(module, std::max(0.0, target - back));
            if (at <= target || target - back <= 0) break;
            back = back == 0 ? 0.25 : back * 2;
        }
        int64_t here = static_cast<int64_t>(at * rate + 0.5);
        int16_t scratch[2 * 1024];
        while (here < frame) {
            const size_t got = Render(scratch, static_cast<size_t>(std::min<int64_t>(frame - here, 1024)));
            if (got == 0) break;
            here += static_cast<int64_t>(got);
        }
        return here;
    }

private:
    openmpt_module* module;
    int32_t rate;
};

} // namespace

std::unique_ptr<MusicDecoder> OpenModuleDecoder(const void* bytes, size_t size, int32_t rate)
{
    if (bytes == nullptr || size == 0 || rate <= 0) return nullptr;
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr, &error, nullptr,
                                                                nullptr);
    if (module == nullptr) return nullptr;
    // libopenmpt dithers its 16-bit output from a randomly seeded generator:
    // without it, the same module renders to the same samples on every run
    // (a capture's sound is reproducible, as its frames are).
    openmpt_module_ctl_set_integer(module, "dither", 0);
    return std::make_unique<ModuleDecoder>(module, rate);
}
