// Whole programs in an X server of their own: a child process with its end
// waited for, and Xvfb on a free display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

// A program started with fork and exec, its output in files.
struct Child {
    pid_t pid = -1;

    // Waits at most `limit` for the end; the exit status, or -1.
    int Wait(std::chrono::milliseconds limit)
    {
        const auto giveUp = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < giveUp) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// An X server of its own: Xvfb picks a free display and tells its number.
class XServer {
public:
    XServer(int width, int height)
        : width_(width)
        , height_(height)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_.pid = fork();
        if (server_.pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char text[16] = {};
        size_t got = 0;
        while (got < sizeof text - 1) {
            const ssize_t n = read(fds[0], text + got, 1);
            if (n <= 0 || text[got] == '\n') break;
            ++got;
        }
        close(fds[0]);
        if (got > 0) display_ = ":" + std::string(text, got);
    }
    const std::string& Display() const { return display_; }

    // The whole screen, 3 bytes a pixel, rows top first, grabbed by
    // ImageMagick's import through `file`; empty on failure.
    std::vector<uint8_t> Screen(const std::string& file) const
    {
        Child grab;
        grab.pid = fork();
        if (grab.pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            const std::string out = "rgb:" + file;
            execlp("import", "import", "-display", display_.c_str(), "-window", "root", "-depth", "8", out.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (grab.pid < 0 || grab.Wait(std::chrono::seconds(30)) != 0) return {};
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3) return {};
        return bytes;
    }

private:
    int width_;
    int height_;
    Child server_;
    std::string display_;
};
