// capture_options.h: the command line of tolvex-capture.
//
//   --dir DIR        where tolvex.rpk and loose files are (default: the
//                    program's own folder, or an installed copy's data
//                    folder when only that holds tolvex.rpk)
//   --script NAME    run this script instead of the demo's (repeatable, in order)
//   --size WxH       window and frame size (default 640x480)
//   --fps N[/D]      frames per second, N/D from 1 to 200 (default 50):
//                    frame n lies at tick floor(n * 200 * D / N)
//   --dump-scenes    print the scene lists once the scripts ran
//   --dump-at TICK   play the timeline from 0 to TICK, then print the scenes
//   --at TICK        save the frame drawn at this clock value (repeatable)
//   --out DIR        where --at writes its stills, DIR/tick-TICK.png
//   --video FILE     the clip as H.264 video with the music as AAC (ffmpeg)
//   --wav FILE       the clip's music alone, as WAV
//   --from TICK      where the clip starts (default 0)
//   --to TICK        where it ends (default: the end of the last main scene)
//
// Exactly one of --dump-scenes, --dump-at, --at and a clip (--video, --wav
// or both) is needed; --at and --out go together, and --from and --to go
// with a clip. H.264 takes even sizes only.
#pragma once

#include "frame_ticks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CaptureOptions {
    std::string dir;
    std::vector<std::string> scripts;
    int32_t width = 640;
    int32_t height = 480;
    FrameRate rate;
    bool dumpScenes = false;
    bool dumpAt = false;
    int32_t dumpTick = 0;
    std::vector<int32_t> stillTicks; // --at, in the order given
    std::string outDir;
    std::string videoPath; // --video
    std::string wavPath;   // --wav
    int32_t from = 0;
    std::optional<int32_t> to;
    bool help = false;
};

// Parses argv[1..]; false with `error` set on a usage error.
bool ParseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);

extern const char kCaptureUsage[];
