/*
 * Turns the play mode's command line into a PlayOptions and sorts script paths by name.
 * ParsePlayOptions resets the options, walks the arguments once, handing numeric values to
 * ParseInt and ParseSize, then fills in what depends on the whole line, such as the default
 * folder. The path tests look only at the text of a name and open no file.
 */
#include "app/play_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this file. The defaults named in the text repeat the
// initialisers of PlayOptions by hand, so change both together.
const char* const kPlayUsage =
    "usage: tolvex --play SCRIPT... [--dir DIR] [--archive FILE] [--size WxH] [--from TICK]\n"
    "                     [--fullscreen] [--music NAME] [--sync TABLE] [--watch] [--loop]\n"
    "Plays scene scripts (.tss text or compiled .TSB) without the setup dialog.\n"
    "  --dir DIR       resources as loose files from DIR (default: the first script's folder)\n"
    "  --archive FILE  then from this archive\n"
    "  --size WxH      the picture's size (default 800x600)\n"
    "  --from TICK     start the timeline at TICK (200 a second; default 0)\n"
    "  --fullscreen    cover the screen\n"
    "  --music NAME    play the music resource NAME with the clock\n"
    "  --sync TABLE    the music's sync table (musicgen --sync) for the scripts' Sync lines\n"
    "  --watch         reload when a script or resource under DIR, or TABLE, is saved\n"
    "  --loop          start again from --from at the end of the timeline\n"
    "Keys: Space pause, Left/Right 1 s (Shift: 10 s), Home to --from,\n"
    "PageUp/PageDown previous/next scene, F1 clock overlay, Escape quit.\n";

namespace {

// The whole text must be a decimal number: "12a" stops short of the end and fails, as do "", "
// 12", "+12" and a number too large for 32 bits. A minus sign passes, so callers check the range.
// On failure *value may already have been written, as 12 is for "12a".
bool ParseInt(const std::string& text, int32_t* value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && at == end && !text.empty();
}

bool ParseSize(const std::string& text, int32_t* width, int32_t* height)
{
    // Splits at the first "x", so "800x600x2" leaves "600x2" for the height, which ParseInt
    // refuses.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), width) && ParseInt(text.substr(x + 1), height) && *width > 0 && *height > 0 &&
           *width <= 16384 && *height <= 16384;
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for a negative char, which a byte
    // outside ASCII can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

bool WantsPlayMode(int argc, const char* const* argv)
{
    return argc >= 2 && std::string(argv[1]) == "--play";
}

bool ParsePlayOptions(int argc, const char* const* argv, PlayOptions* options, std::string* error)
{
    *options = PlayOptions{};
    // Starts at 2, past the program's name and "--play".
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument by advancing the loop's own i, so the loop does not see it
        // again. It is taken whatever it looks like: "--dir --loop" names a folder "--loop".
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            // Help ends the parse before the checks below, so true here can come with no scripts
            // and an empty dir; test help before using the rest.
            return true;
        } else if (arg == "--dir") {
            if (!value(&options->dir)) return false;
        } else if (arg == "--archive") {
            if (!value(&options->archive)) return false;
        } else if (arg == "--music") {
            if (!value(&options->music)) return false;
        } else if (arg == "--sync") {
            if (!value(&options->sync)) return false;
        } else if (arg == "--size") {
            if (!value(&text)) return false;
            if (!ParseSize(text, &options->width, &options->height)) {
                *error = "--size takes WxH (for example 800x600), not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--from") {
            if (!value(&text)) return false;
            if (!ParseInt(text, &options->from) || options->from < 0) {
                *error = "--from takes a tick of 0 or more, not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--fullscreen") {
            options->fullscreen = true;
        } else if (arg == "--watch") {
            options->watch = true;
        } else if (arg == "--loop") {
            options->loop = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg;
            return false;
        } else {
            // A lone "-" also lands here, since an option needs more than one character.
            options->scripts.push_back(arg);
        }
    }
    if (options->scripts.empty()) {
        *error = "no script to play";
        return false;
    }
    // Runs after the loop because --dir may follow the scripts. "scenes/a.tss" gives "scenes"; a
    // bare "a.tss" has an empty parent and gives ".".
    if (options->dir.empty()) {
        const std::filesystem::path folder = std::filesystem::path(options->scripts.front()).parent_path();
        options->dir = folder.empty() ? "." : folder.string();
    }
    return true;
}

bool IsScriptText(const std::string& path)
{
    return Lower(std::filesystem::path(path).extension().string()) == ".tss";
}

bool IsOverlayScript(const std::string& path)
{
    const std::string stem = Lower(std::filesystem::path(path).stem().string());
    // For "intro_ovr.tss" the stem has 9 characters and the compare starts at 5. The size test
    // comes first because size() - 4 would wrap on a shorter stem and compare would throw.
    return stem.size() >= 4 && stem.compare(stem.size() - 4, 4, "_ovr") == 0;
}
