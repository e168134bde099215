#include "capture_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

const char kCaptureUsage[] =
    "usage: tolvex-capture [--dir DIR] [--script NAME]... [--size WxH] [--fps N]\n"
    "                      (--dump-scenes | --dump-at TICK | --at TICK... --out DIR)\n";

namespace {

// A whole decimal number within [low, high].
bool ParseInt(const char* text, int64_t low, int64_t high, int32_t* value)
{
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool ParseSize(const std::string& text, int32_t* width, int32_t* height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    return ParseInt(w.c_str(), 1, 16384, width) && ParseInt(h.c_str(), 1, 16384, height);
}

} // namespace

bool ParseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--dir" || arg == "--script" || arg == "--size" || arg == "--fps" ||
                                arg == "--dump-at" || arg == "--at" || arg == "--out";
        const char* value = nullptr;
        if (takesValue) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--dir") {
            options->dir = value;
        } else if (arg == "--script") {
            options->scripts.emplace_back(value);
        } else if (arg == "--size") {
            if (!ParseSize(value, &options->width, &options->height)) {
                *error = std::string("bad --size \"") + value + "\" (WxH, 1 to 16384 each)";
                return false;
            }
        } else if (arg == "--fps") {
            if (!ParseInt(value, 1, 200, &options->fps)) {
                *error = std::string("bad --fps \"") + value + "\" (1 to 200)";
                return false;
            }
        } else if (arg == "--dump-scenes") {
            options->dumpScenes = true;
        } else if (arg == "--dump-at") {
            if (!ParseInt(value, 0, std::numeric_limits<int32_t>::max(), &options->dumpTick)) {
                *error = std::string("bad --dump-at \"") + value + "\" (a tick from 0 on)";
                return false;
            }
            options->dumpAt = true;
        } else if (arg == "--at") {
            int32_t tick = 0;
            if (!ParseInt(value, 0, std::numeric_limits<int32_t>::max(), &tick)) {
                *error = std::string("bad --at \"") + value + "\" (a tick from 0 on)";
                return false;
            }
            options->stillTicks.push_back(tick);
        } else if (arg == "--out") {
            if (*value == '\0') {
                *error = "--out needs a folder";
                return false;
            }
            options->outDir = value;
        } else {
            *error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    if (options->help) return true;
    const bool stills = !options->stillTicks.empty();
    const int modes = (options->dumpScenes ? 1 : 0) + (options->dumpAt ? 1 : 0) + (stills ? 1 : 0);
    if (modes == 0) {
        *error = "nothing to do: give --dump-scenes, --dump-at TICK or --at TICK --out DIR";
        return false;
    }
    if (modes > 1) {
        *error = "--dump-scenes, --dump-at and --at exclude each other";
        return false;
    }
    if (stills != !options->outDir.empty()) {
        *error = stills ? "--at needs --out DIR" : "--out goes with --at TICK";
        return false;
    }
    return true;
}
