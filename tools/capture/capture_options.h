// capture_options.h: the command line of tolvex-capture.
//
//   --dir DIR        where tolvex.rpk and loose files are (default: the
//                    program's own folder)
//   --script NAME    run this script instead of the demo's (repeatable, in order)
//   --size WxH       window and frame size (default 640x480)
//   --fps N          frames per second of the timeline, 1..200 (default 50):
//                    the clock advances by 200/N ticks a frame
//   --dump-scenes    print the scene lists once the scripts ran
//   --dump-at TICK   play the timeline from 0 to TICK, then print the scenes
//   --at TICK        save the frame drawn at this clock value (repeatable)
//   --out DIR        where --at writes its stills, DIR/tick-TICK.png
//
// Exactly one of --dump-scenes, --dump-at and --at is needed; --at and --out
// go together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CaptureOptions {
    std::string dir;
    std::vector<std::string> scripts;
    int32_t width = 640;
    int32_t height = 480;
    int32_t fps = 50;
    bool dumpScenes = false;
    bool dumpAt = false;
    int32_t dumpTick = 0;
    std::vector<int32_t> stillTicks; // --at, in the order given
    std::string outDir;
    bool help = false;
};

// Parses argv[1..]; false with `error` set on a usage error.
bool ParseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);

extern const char kCaptureUsage[];
