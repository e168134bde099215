// play_options.h: the command line of the play mode, `tolvex --play`.
//
//   tolvex --play SCRIPT... [--dir DIR] [--archive FILE] [--size WxH]
//          [--from TICK] [--fullscreen] [--music NAME] [--sync TABLE] [--watch] [--loop]
//
// SCRIPT is a compiled script (.TSB) or its text (.tss), run in the order
// given; a script whose name (without extension) ends in "_ovr" builds
// overlay scenes, as the demo's do. DIR (default: the first script's folder)
// is where resources are read as loose files; FILE an archive read after
// them. WxH is the picture's size (default 800x600), TICK where the timeline
// starts (default 0), NAME the music's resource name (default: none),
// TABLE the music's sync table that the Sync lines of .tss scripts place
// their keys on (default: none, and a Sync line is an error).
// Parsing is plain code, tested without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlayOptions {
    std::vector<std::string> scripts;
    std::string dir;
    std::string archive;
    int32_t width = 800;
    int32_t height = 600;
    int32_t from = 0;
    bool fullscreen = false;
    std::string music;
    std::string sync;
    bool watch = false;
    bool loop = false;
    bool help = false;
};

extern const char* const kPlayUsage;

// True when argv[1] is --play: the program runs in play mode.
bool WantsPlayMode(int argc, const char* const* argv);

// Reads argv[2...]. False with the reason in `error` for an unknown option,
// a missing or malformed value, or no script.
bool ParsePlayOptions(int argc, const char* const* argv, PlayOptions* options, std::string* error);

// True when `path` names a script's text (.tss, any letter case).
bool IsScriptText(const std::string& path);
// True when `path` names an overlay script (its stem ends in "_ovr").
bool IsOverlayScript(const std::string& path);
