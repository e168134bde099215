/*
 * Runs ffmpeg as a child process and feeds it pictures through a pipe. Start builds the arguments,
 * forks, and brings an exec failure back as an ordinary error; WriteFrame then pushes whole
 * frames. Finish closes the pipe, which is how ffmpeg learns that the input is over, then waits
 * and turns the exit status into a message. Abort kills the child instead and also runs from the
 * destructor. pid_ and input_ go back to -1 once the child is gone or the pipe is closed, so
 * Finish and Abort can be called again.
 */
#include "ffmpeg_encoder.h"

#include "clip_audio.h"
#include "stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

const char kNoFfmpeg[] = "ffmpeg is not on the PATH: --video needs it (on Debian: apt-get install ffmpeg)";

std::string FindFfmpeg()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // An empty PATH entry means the current folder. The `<=` lets a trailing one count: for
    // "/usr/bin:" the second round starts at 9, the string's size, and tries "./ffmpeg".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end == start ? "." : dirs.substr(start, end - start);
        const std::string candidate = dir + "/ffmpeg";
        struct stat status {};
        // The file type is checked too, because a folder named ffmpeg can also pass the X_OK test.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            // Absolute: the tool changes its folder before it starts ffmpeg.
            std::error_code ignored;
            return std::filesystem::absolute(candidate, ignored).string();
        }
        start = end + 1;
    }
    return {};
}

namespace {

std::string ContainerOf(const std::string& name)
{
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        if (name.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            // Only the name is lowered, so suffixes must be given in lower case; "CLIP.MKV" then
            // counts as Matroska.
            if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != suffix[i]) return false;
        }
        return true;
    };
    if (endsWith(".mkv")) return "matroska";
    if (endsWith(".mov")) return "mov";
    return "mp4";
}

// A copy of `fd` numbered 10 or above, so that placing the copies at 0, 1
// and 3 in the child cannot overwrite one another.
int HighCopy(int fd)
{
    // dup2 clears close-on-exec only when the two numbers differ. A source at 10 or above never
    // equals its target, so the placed copies survive exec while these do not.
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

} // namespace

std::vector<std::string> FfmpegArguments(const EncoderSetup& setup)
{
    const std::string container = ContainerOf(setup.outputName);
    const bool inPlace = setup.inPlaceFd >= 0;
    // Both inputs are raw, with no header to describe them, so size, rate and sample format here
    // must match what WriteFrame and the PCM file deliver. vflip turns GL's bottom-first rows
    // upright.
    std::vector<std::string> args = {
        setup.ffmpeg,
        "-nostdin",
        "-hide_banner",
        "-loglevel",
        "error",
        "-nostats",
        // The frames, as GL reads them.
        "-f",
        "rawvideo",
        "-pix_fmt",
        "rgb24",
        "-video_size",
        std::to_string(setup.width) + "x" + std::to_string(setup.height),
        "-framerate",
        std::to_string(setup.rate.frames) + "/" + std::to_string(setup.rate.seconds),
        "-i",
        "pipe:0",
        // The sound.
        "-f",
        "s16le",
        "-ar",
        std::to_string(kClipAudioRate),
        "-ac",
        "2",
        "-i",
        "pipe:3",
        "-map",
        "0:v:0",
        "-map",
        "1:a:0",
        "-vf",
        "vflip,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
        "-c:v",
        "libx264",
        "-preset",
        "medium",
        "-crf",
        "16",
        "-colorspace",
        "bt709",
        "-color_primaries",
        "bt709",
        "-color_trc",
        "bt709",
        "-color_range",
        "tv",
        "-c:a",
        "aac",
        "-b:a",
        "192k",
    };
    if (container != "matroska") {
        // "+faststart" moves the index to the front in a second pass over the finished file, which
        // a pipe cannot offer; fragments need no going back.
        args.insert(args.end(), {"-movflags", inPlace ? "frag_keyframe+empty_moov" : "+faststart"});
    }
    // "file:" keeps a name that looks like another protocol ("http:x.mp4") a file.
    args.insert(args.end(), {"-f", container, "-y", inPlace ? "pipe:1" : "file:" + setup.writingPath});
    return args;
}

std::string VideoEncoder::Start(const EncoderSetup& setup)
{
    int pipeFds[2];
    // Close-on-exec matters for the write end: if ffmpeg inherited it, its own input would never
    // reach an end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
    // A frame of 640 x 480 is 900 KB: a larger pipe lets the next frame be
    // drawn while ffmpeg takes this one. Where the system refuses, 64 KB do.
    fcntl(pipeFds[1], F_SETPIPE_SZ, 1 << 20);
    // Only the tool's end is non-blocking, so WriteFrame can keep looking for a stop signal;
    // ffmpeg's reads still block as usual.
    fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);

    const int frames = HighCopy(pipeFds[0]);
    const int audio = HighCopy(setup.audioFd);
    const int out = HighCopy(setup.inPlaceFd);
    close(pipeFds[0]);

    const std::vector<std::string> args = FfmpegArguments(setup);
    // Built before the fork, since allocating memory is not allowed in the child. The pointers
    // reach into `args`, which must stay unchanged until exec.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    sigset_t none;
    sigemptyset(&none);
    // The child tells why exec failed through this pipe; it closes unread
    // when exec succeeds.
    int execFds[2] = {-1, -1};
    int spawned = frames < 0 || audio < 0 || (setup.inPlaceFd >= 0 && out < 0) ? EMFILE : 0;
    if (spawned == 0 && pipe2(execFds, O_CLOEXEC) != 0) spawned = errno;
    // Taken before the fork: if the tool dies before the child's prctl call, no death signal is
    // sent, and only the changed parent id shows it.
    const pid_t parent = getpid();
    if (spawned == 0) {
        pid_ = fork();
        if (pid_ < 0) spawned = errno;
    }
    if (spawned == 0 && pid_ == 0) {
        // Only async-signal-safe calls from here to exec. ffmpeg dies with the
        // tool (this thread, the main one): a killed tool must not leave it
        // encoding on.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        setpgid(0, 0);
        struct sigaction defaultAction {};
        defaultAction.sa_handler = SIG_DFL;
        // Ignored signals stay ignored across exec, and so does the signal mask; both are reset so
        // that ffmpeg starts with the defaults.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) sigaction(signal, &defaultAction, nullptr);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dup2(frames, 0) < 0 || dup2(audio, 3) < 0 || (out >= 0 && dup2(out, 1) < 0)) {
            // Saved first, because the write below may change errno.
            const int error = errno;
            (void)!write(execFds[1], &error, sizeof error);
            _exit(127);
        }
        execve(setup.ffmpeg.c_str(), argv.data(), environ);
        const int error = errno;
        (void)!write(execFds[1], &error, sizeof error);
        _exit(127);
    }
    // The tool's own write end must be closed before the read below, or that read would never see
    // the end of the pipe after a successful exec.
    if (execFds[1] >= 0) close(execFds[1]);
    if (spawned == 0) {
        int error = 0;
        ssize_t got;
        do {
            got = read(execFds[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        // A full int means that exec or a dup2 failed; a successful exec closes the pipe and gives
        // 0 bytes. The failed child is reaped here so that no zombie stays.
        if (got == sizeof error) {
            spawned = error;
            int ignored;
            waitpid(pid_, &ignored, 0);
        }
    }
    if (execFds[0] >= 0) close(execFds[0]);
    // With the tool's copy of the read end gone, a write after ffmpeg has ended fails with EPIPE
    // rather than filling a pipe nobody reads.
    for (int fd : {frames, audio, out}) {
        if (fd >= 0) close(fd);
    }
    if (spawned != 0) {
        pid_ = -1;
        close(pipeFds[1]);
        return "cannot start " + setup.ffmpeg + ": " + std::strerror(spawned);
    }
    input_ = pipeFds[1];
    return {};
}

bool VideoEncoder::WriteFrame(const uint8_t* rgb, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (StopSignals::Stopped()) return false;
        // A write may take only part of a frame: in a 64 KB pipe, a 921,600-byte frame needs many
        // rounds, and `done` marks where to go on.
        const ssize_t n = write(input_, rgb + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            // Waits for room in short steps: a stop signal may have been taken
            // by another thread and interrupt nothing here.
            pollfd room{input_, POLLOUT, 0};
            poll(&room, 1, 50);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        error_ = errno == EPIPE ? "ffmpeg stopped taking frames"
                                : std::string("cannot write to ffmpeg: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool VideoEncoder::Wait(bool kill)
{
    // Also protects the kill below: with pid -1 it would signal every process the tool may reach.
    if (pid_ < 0) return true;
    if (kill) ::kill(pid_, SIGKILL);
    for (;;) {
        rusage usage{};
        // A kill can wait blocking, as SIGKILL cannot be ignored. Otherwise the child is polled
        // every 10 ms, so that a stop signal can end the wait with false.
        const pid_t got = wait4(pid_, &status_, kill ? 0 : WNOHANG, &usage);
        if (got == pid_) {
            cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            pid_ = -1;
            return true;
        }
        if (got < 0 && errno != EINTR) {
            pid_ = -1;
            // Marks a child whose status could not be collected; Finish tests for it before it
            // decodes the status.
            status_ = -1;
            return true;
        }
        if (!kill && StopSignals::Stopped()) return false;
        if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string VideoEncoder::Finish()
{
    // Must come before the wait: ffmpeg keeps reading until the pipe closes, and both sides would
    // wait for each other.
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (!Wait(false)) {
        // A stop signal came: the caller only needs ffmpeg gone.
        Abort();
        return {};
    }
    if (status_ == -1) return "lost track of ffmpeg";
    if (WIFEXITED(status_) && WEXITSTATUS(status_) == 0) return {};
    if (WIFEXITED(status_)) return "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status_)) + ")";
    return std::string("ffmpeg ended by signal ") + strsignal(WTERMSIG(status_));
}

void VideoEncoder::Abort()
{
    if (input_ >= 0) close(input_);
    input_ = -1;
    Wait(true);
}
