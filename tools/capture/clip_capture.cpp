/*
 * Makes a clip in two passes, the whole sound first and then the pictures. CaptureClip settles the
 * range, stages the outputs and has WriteSound put the same PCM into the WAV and into an unnamed
 * file; EncodeFrames then sends frame after frame to ffmpeg, which reads that file as its second
 * input. A stop signal comes back as an empty string, just like success, so each step is followed
 * by a look at StopSignals::Stopped(). The video is committed only after ffmpeg has finished
 * without an error.
 */
#include "clip_capture.h"

#include "app/clock.h"
#include "app/render_target.h"
#include "capture_run.h"
#include "clip_audio.h"
#include "ffmpeg_encoder.h"
#include "output_rules.h"
#include "progress_line.h"
#include "staged_output.h"
#include "stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A file with no name, for the sound that ffmpeg reads: nothing is left
// behind however the run ends.
int NamelessFile()
{
    // Not every file system takes O_TMPFILE. The fallback makes a named file and unlinks it at
    // once, so that only the open descriptor keeps it alive.
    const std::string folder = std::filesystem::temp_directory_path().string();
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/tolvex-capture-sound-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

// Sums over the clip's own frames; those played before `from` are not counted. encoderWait also
// takes in the last wait, while ffmpeg finishes the file.
struct Timings {
    Clock::duration render{};
    Clock::duration readBack{};
    Clock::duration encoderWait{};
};

// Writes the clip's sound to `fds` (a WAV's data, the PCM for ffmpeg).
// Empty on success or when a stop signal came (the caller asks which).
std::string WriteSound(ClipAudio& audio, std::span<const int> fds, std::span<const std::string> names)
{
    // One second of sound, 96,000 values, is also the most that is rendered between two looks at
    // the stop signal.
    std::vector<int16_t> chunk(2 * kClipAudioRate);
    for (;;) {
        if (StopSignals::Stopped()) return {};
        const size_t frames = audio.Next(chunk.data(), kClipAudioRate);
        if (frames == 0) return {};
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(chunk.data()), frames * 4);
        // `names` runs parallel to `fds`: entry i names descriptor i in the error message.
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!tool_files::WriteAllBytes(fds[i], bytes))
                return "cannot write " + names[i] + ": " + std::strerror(errno);
        }
    }
}

// Plays the clip's frames into the encoder. Empty on success or when a stop
// signal came (the caller asks which).
std::string EncodeFrames(const CaptureOptions& options, int32_t to, VideoEncoder& encoder, Timings& timings,
                         std::FILE* log)
{
    ClipFrames frames(options.from, to, options.rate);
    const double clipSeconds = static_cast<double>(to - options.from) / kTicksPerSecond;
    ProgressLine progress(log, frames.ClipFrameCount(), clipSeconds);
    // Three bytes a pixel with no gap between rows, which is the rgb24 layout ffmpeg is told to
    // expect: 640 x 480 gives 921,600 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(options.width) * static_cast<size_t>(options.height) * 3);
    BeginTimeline();
    int32_t tick = 0;
    bool inClip = false;
    bool first = true;
    int64_t done = 0;
    while (frames.Next(&tick, &inClip)) {
        if (StopSignals::Stopped()) return {};
        if (!inClip) {
            // Skipped frames only move the scenes on. They stay out of the progress count, whose
            // total is the clip's frames alone.
            AdvanceTimelineTo(tick, FrameDraw::kSkip);
            continue;
        }
        if (first) {
            // A clip starts on black, as the demo's window does.
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            first = false;
        }
        const Clock::time_point start = Clock::now();
        // The result is not needed: when no main scene holds the clock, the picture already in the
        // target is read back and sent again, so the video keeps its frame count and stays in step
        // with the sound.
        AdvanceTimelineTo(tick, FrameDraw::kRender);
        // GL may queue the drawing and return early. Waiting here charges that work to `render`;
        // otherwise it would show up as read-back time.
        glFinish();
        const Clock::time_point drawn = Clock::now();
        ReadPicturePixels(options.width, options.height, pixels.data());
        const Clock::time_point read = Clock::now();
        const bool written = encoder.WriteFrame(pixels.data(), pixels.size());
        const Clock::time_point sent = Clock::now();
        timings.render += drawn - start;
        timings.readBack += read - drawn;
        timings.encoderWait += sent - read;
        if (!written) {
            if (StopSignals::Stopped()) return {};
            // ffmpeg's exit status says more than the broken pipe.
            const std::string why = encoder.Finish();
            // Finish returns an empty string if ffmpeg ended with status 0 although it had stopped
            // reading; the write error is then the only explanation left.
            return why.empty() ? encoder.error() : why;
        }
        progress.Update(++done);
    }
    progress.Finish();
    return {};
}

} // namespace

std::string CaptureClip(const CaptureOptions& options, const ClipOutputs& outputs, std::FILE* log)
{
    const Clock::time_point begun = Clock::now();
    const int32_t end = LastMainSceneEnd();
    const int32_t to = options.to.value_or(end);
    if (to <= options.from) {
        return end <= 0 ? std::string("nothing to capture: the scripts made no main scene")
                        : "nothing to capture: --from " + std::to_string(options.from) +
                              " lies at or past the end of the timeline (tick " + std::to_string(end) + ")";
    }
    // Widened before the multiplication: at 240 frames a tick, a 32-bit product would overflow
    // beyond 8,947,848 ticks, about 12.4 hours.
    const int64_t soundFrames = (int64_t{to} - options.from) * kAudioFramesPerTick;
    if (!outputs.wav.empty() && soundFrames > kMaxWavFrames) {
        return "the clip is too long for a WAV file (at most " + std::to_string(kMaxWavFrames / kAudioFramesPerTick) +
               " ticks)";
    }
    const std::string silence = LoadClipMusic();
    if (!silence.empty()) std::fprintf(log, "tolvex-capture: %s\n", silence.c_str());

    // The sound first, into every output that takes it.
    tool_files::StagedOutput wav;
    tool_files::StagedOutput video;
    std::vector<int> fds;
    std::vector<std::string> names;
    if (!outputs.wav.empty()) {
        std::string error = wav.Open(outputs.wav);
        // The header can go out before any sample because the length is already fixed: ClipAudio
        // counts the same number of frames and pads with silence to reach it.
        if (error.empty() && !tool_files::WriteAllBytes(wav.Descriptor(), WavHeader(soundFrames))) {
            error = "cannot write " + outputs.wav + ": " + std::strerror(errno);
        }
        if (!error.empty()) return error;
        fds.push_back(wav.Descriptor());
        names.push_back(outputs.wav);
    }
    int pcm = -1;
    if (!outputs.video.empty()) {
        pcm = NamelessFile();
        if (pcm < 0) return std::string("cannot make a file for the sound: ") + std::strerror(errno);
        fds.push_back(pcm);
        names.push_back("the sound for ffmpeg");
    }
    // Closes the PCM on every return below. ffmpeg reads through a copy of the descriptor, so this
    // does not cut it off.
    struct CloseOnExit {
        int fd;
        ~CloseOnExit()
        {
            if (fd >= 0) close(fd);
        }
    } pcmCloser{pcm};
    ClipAudio audio(options.from, to);
    std::string error = WriteSound(audio, fds, names);
    if (!error.empty() || StopSignals::Stopped()) return error;

    Timings timings;
    // Declared after `video`, so it is destroyed first: on an early return ffmpeg is killed and
    // reaped before the staged file it writes to is discarded.
    VideoEncoder encoder;
    if (!outputs.video.empty()) {
        if (!HasRenderTarget()) return "the GL driver gives no render target to draw the video in";
        error = video.Open(outputs.video);
        if (!error.empty()) return error;
        // Writing left the file offset at the end, and copies of a descriptor share that offset.
        // Without the rewind ffmpeg would find no sound to read.
        if (lseek(pcm, 0, SEEK_SET) != 0) return std::string("cannot read the sound back: ") + std::strerror(errno);
        EncoderSetup setup;
        setup.ffmpeg = outputs.ffmpeg;
        setup.width = options.width;
        setup.height = options.height;
        setup.rate = options.rate;
        setup.audioFd = pcm;
        setup.outputName = outputs.video;
        setup.writingPath = video.WritingPath();
        // A device or FIFO has to be written through the descriptor that is already open; -1 makes
        // ffmpeg open writingPath by name instead.
        setup.inPlaceFd = video.InPlace() ? video.Descriptor() : -1;
        error = encoder.Start(setup);
        if (error.empty()) error = EncodeFrames(options, to, encoder, timings, log);
        // Skipped after a failed or stopped EncodeFrames, where the encoder's destructor ends
        // ffmpeg if it still runs.
        if (error.empty() && !StopSignals::Stopped()) {
            const Clock::time_point last = Clock::now();
            error = encoder.Finish();
            timings.encoderWait += Clock::now() - last;
        }
        // A stop signal meets Finish too: ffmpeg is then stopped, not waited for.
        if (!error.empty() || StopSignals::Stopped()) return StopSignals::Stopped() ? std::string() : error;
        error = video.Commit();
        if (!error.empty()) return error;
    }
    if (!outputs.wav.empty()) {
        error = wav.Commit();
        if (!error.empty()) return error;
    }

    // With 200 ticks a second, a clip from tick 200 to 1,200 lasts 5 s; made in 2.5 s, it is
    // reported as 2.00x real time.
    const double clipSeconds = static_cast<double>(to - options.from) / kTicksPerSecond;
    const double took = Seconds(Clock::now() - begun);
    std::string summary = "tolvex-capture: wrote " + (outputs.video.empty() ? outputs.wav : outputs.video);
    if (!outputs.video.empty() && !outputs.wav.empty()) summary += " and " + outputs.wav;
    char figures[320];
    if (outputs.video.empty()) {
        std::snprintf(figures, sizeof figures, ": %.2f s of sound in %.2f s", clipSeconds, took);
    } else {
        std::snprintf(figures, sizeof figures,
                      ": %lld frames, %.2f s, in %.2f s (%.2fx real time); "
                      "render %.2f s, read-back %.2f s, waiting for ffmpeg %.2f s; ffmpeg used %.2f s of CPU",
                      static_cast<long long>(FramesInTicks(int64_t{to} - options.from, options.rate)), clipSeconds,
                      took, clipSeconds / took, Seconds(timings.render), Seconds(timings.readBack),
                      Seconds(timings.encoderWait), encoder.encoderCpuSeconds());
    }
    std::fprintf(log, "%s%s\n", summary.c_str(), figures);
    return {};
}
