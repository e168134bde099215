// progress_line.h: how far a long capture has come, on standard error.
//
// On a terminal one line is rewritten in place, four times a second at
// most; elsewhere (a log, a test) a line is added at each tenth of the way,
// so the log stays short. Finish takes the terminal's line away again, for
// the summary that follows.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class ProgressLine {
public:
    // `total` frames of `clipSeconds` of video.
    ProgressLine(std::FILE* out, int64_t total, double clipSeconds);
    // A line left open (the run failed or stopped) is ended, not erased.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void Update(int64_t done);
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    std::string Text(int64_t done) const;

    std::FILE* out_;
    int64_t total_;
    double clipSeconds_;
    bool terminal_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastShown_{};
    int64_t lastTenth_ = 0;
    bool lineOpen_ = false;
};
