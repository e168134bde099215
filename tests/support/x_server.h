// Whole programs in an X server of their own: a child process with its end
// waited for, and Xvfb on a free display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

private:
    Child server_;
    std::string display_;
};
