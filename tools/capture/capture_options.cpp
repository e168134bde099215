/*
 * Turns the command line into a CaptureOptions, or into one error text and false. A single pass
 * over the arguments converts each value through the small parsers, which check ranges. Only after
 * the pass are the rules between options checked, so the order of options on the command line does
 * not matter to them. The first fault found ends the parse, and options may then be partly filled.
 */
#include "capture_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

const char kCaptureUsage[] = "usage: tolvex-capture [--dir DIR] [--script NAME]... [--size WxH] [--fps N[/D]]\n"
                             "                      (--dump-scenes | --dump-at TICK | --at TICK... --out DIR |\n"
                             "                       [--video FILE] [--wav FILE] [--from TICK] [--to TICK])\n";

namespace {

// A whole decimal number within [low, high].
bool ParseInt(const char* text, int64_t low, int64_t high, int32_t* value)
{
    if (text == nullptr || *text == '\0') return false;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would look
    // like a bad number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // A character left over refuses "12x" as well as text with no digits, where end stays at the
    // start. The bounds must fit int32_t, since the cast below does not check.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// Splits at the first x: "640x480x2" leaves "480x2" as the height, which ParseInt refuses. The
// width may already be written when the height fails.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    return ParseInt(w.c_str(), 1, 16384, width) && ParseInt(h.c_str(), 1, 16384, height);
}

// N or N/D frames a second, each term within 1..kMaxFrameRateTerm and the
// rate within 1..200.
bool ParseFrameRate(const std::string& text, FrameRate* rate)
{
    const size_t slash = text.find('/');
    const std::string frames = text.substr(0, slash);
    // Without a slash, frames is the whole text and the divisor is 1. "25/" gives an empty
    // divisor, which is refused.
    const std::string seconds = slash == std::string::npos ? "1" : text.substr(slash + 1);
    int32_t n = 0, d = 0;
    if (!ParseInt(frames.c_str(), 1, kMaxFrameRateTerm, &n) || !ParseInt(seconds.c_str(), 1, kMaxFrameRateTerm, &d)) {
        return false;
    }
    // Compares without dividing: 30000/1001 passes as 30000 lies between 1001 and 200200. The
    // product is taken in 64 bits so that it cannot overflow.
    if (n < d || n > int64_t{200} * d) return false;
    *rate = FrameRate{n, d};
    return true;
}

bool ParseTick(const char* option, const char* value, int32_t* tick, std::string* error)
{
    if (ParseInt(value, 0, std::numeric_limits<int32_t>::max(), tick)) return true;
    *error = std::string("bad ") + option + " \"" + value + "\" (a tick from 0 on)";
    return false;
}

} // namespace

bool ParseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error)
{
    bool hasFrom = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option whose branch below reads value must be listed here, or value stays null there.
        const bool takesValue = arg == "--dir" || arg == "--script" || arg == "--size" || arg == "--fps" ||
                                arg == "--dump-at" || arg == "--at" || arg == "--out" || arg == "--video" ||
                                arg == "--wav" || arg == "--from" || arg == "--to";
        const char* value = nullptr;
        if (takesValue) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--dir --out" makes "--out" the
            // folder.
            value = argv[++i];
        }
        // Help does not end the loop, so a bad argument after it still fails the parse.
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
            if (!ParseFrameRate(value, &options->rate)) {
                *error = std::string("bad --fps \"") + value + "\" (N or N/D frames a second, 1 to 200)";
                return false;
            }
        } else if (arg == "--dump-scenes") {
            options->dumpScenes = true;
        } else if (arg == "--dump-at") {
            if (!ParseTick("--dump-at", value, &options->dumpTick, error)) return false;
            options->dumpAt = true;
        } else if (arg == "--at") {
            int32_t tick = 0;
            if (!ParseTick("--at", value, &tick, error)) return false;
            options->stillTicks.push_back(tick);
        } else if (arg == "--out") {
            // An empty path is how the checks after the loop see that an option was not given, so
            // an empty value is refused here.
            if (*value == '\0') {
                *error = "--out needs a folder";
                return false;
            }
            options->outDir = value;
        } else if (arg == "--video" || arg == "--wav") {
            if (*value == '\0') {
                *error = arg + " needs a file";
                return false;
            }
            (arg == "--video" ? options->videoPath : options->wavPath) = value;
        } else if (arg == "--from") {
            if (!ParseTick("--from", value, &options->from, error)) return false;
            // Kept apart from the value because "--from 0" equals the default and must still be
            // refused without a clip.
            hasFrom = true;
        } else if (arg == "--to") {
            int32_t tick = 0;
            if (!ParseTick("--to", value, &tick, error)) return false;
            options->to = tick;
        } else {
            *error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    if (options->help) return true;
    const bool stills = !options->stillTicks.empty();
    const bool clip = !options->videoPath.empty() || !options->wavPath.empty();
    // Video and sound together count as one mode, the clip; "--wav a.wav --at 5" counts two and is
    // refused.
    const int modes = (options->dumpScenes ? 1 : 0) + (options->dumpAt ? 1 : 0) + (stills ? 1 : 0) + (clip ? 1 : 0);
    if (modes == 0) {
        *error = "nothing to do: give --dump-scenes, --dump-at TICK, --at TICK --out DIR, --video FILE or --wav FILE";
        return false;
    }
    if (modes > 1) {
        *error = "--dump-scenes, --dump-at, --at and --video or --wav exclude each other";
        return false;
    }
    if ((hasFrom || options->to) && !clip) {
        *error = "--from and --to go with --video or --wav";
        return false;
    }
    // From is 0 when not given, so "--to 0" alone is refused too.
    if (options->to && *options->to <= options->from) {
        *error = "--to must lie after --from";
        return false;
    }
    if (!options->videoPath.empty() && (options->width % 2 != 0 || options->height % 2 != 0)) {
        *error = "--video needs an even width and height (H.264 halves the colour resolution)";
        return false;
    }
    // True when just one of the two was given; stills then tells which one is missing.
    if (stills != !options->outDir.empty()) {
        *error = stills ? "--at needs --out DIR" : "--out goes with --at TICK";
        return false;
    }
    return true;
}
