// ffmpeg_encoder.h: H.264 video with AAC sound through Debian's ffmpeg.
//
// ffmpeg is started without a shell, its arguments a vector, in a process
// group of its own (a Ctrl-C at the terminal reaches the tool, which then
// stops ffmpeg itself), and dies with the tool's main thread: a tool killed
// outright leaves no ffmpeg encoding on. The frames go to its standard input as raw RGB,
// rows bottom first as GL reads them (ffmpeg turns them upright); the sound
// comes from a file of raw 16-bit stereo PCM at 48 kHz that ffmpeg reads as
// its descriptor 3. The picture is converted to 4:2:0 YUV with the BT.709
// matrix and tagged so, and encoded by libx264 at CRF 16; the sound by
// ffmpeg's AAC encoder at 192 kbit/s.
//
// The container follows the output's name: ".mkv" Matroska, ".mov"
// QuickTime, anything else MP4. A file is written by name (MP4 with its
// index at the front); a device or FIFO through the descriptor it is open
// on, as a stream (fragmented MP4).
//
// Main thread; a StopSignals (stop_signals.h) lives while frames are written.
#pragma once

#include "frame_ticks.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The ffmpeg program on the PATH; empty when there is none.
std::string FindFfmpeg();
// The line that says so.
extern const char kNoFfmpeg[];

struct EncoderSetup {
    std::string ffmpeg; // the program
    int32_t width = 0;
    int32_t height = 0;
    FrameRate rate;
    int audioFd = -1;        // the PCM, read from its start
    std::string outputName;  // the name that tells the container
    std::string writingPath; // where a file output is written
    int inPlaceFd = -1;      // or the device or FIFO, when not -1
};

// The arguments ffmpeg is started with (the program first).
std::vector<std::string> FfmpegArguments(const EncoderSetup& setup);

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder() { Abort(); }
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Empty once ffmpeg runs, else why it could not be started.
    std::string Start(const EncoderSetup& setup);
    // One frame of width * height * 3 bytes. False when a stop signal came
    // (StopSignals::Stopped) or ffmpeg took no more (error() tells).
    bool WriteFrame(const uint8_t* rgb, size_t size);
    // Ends the input and waits for ffmpeg. Empty when it finished well, or
    // when a stop signal came meanwhile (ffmpeg is then stopped at once).
    std::string Finish();
    // Stops ffmpeg at once and waits for it to be gone.
    void Abort();
    const std::string& error() const { return error_; }
    // Seconds of CPU time ffmpeg used, known once it ended.
    double encoderCpuSeconds() const { return cpuSeconds_; }

private:
    bool Wait(bool kill);

    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = 0;
    double cpuSeconds_ = 0;
    std::string error_;
};
