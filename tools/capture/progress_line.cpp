/*
 * Formats the progress text and decides when to print it, by a choice made once at construction:
 * terminal or not. On a terminal, Update is limited by time and leaves its line without a newline,
 * which lineOpen_ records until Finish erases the line or the destructor ends it.
 */
#include "progress_line.h"

#include <unistd.h>

ProgressLine::ProgressLine(std::FILE* out, int64_t total, double clipSeconds)
    : out_(out)
    , total_(total)
    , clipSeconds_(clipSeconds)
    , terminal_(isatty(fileno(out)) != 0)
{
}

ProgressLine::~ProgressLine()
{
    if (lineOpen_) std::fputc('\n', out_);
}

std::string ProgressLine::Text(int64_t done) const
{
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const double videoSeconds = total_ > 0 ? clipSeconds_ * static_cast<double>(done) / static_cast<double>(total_) : 0;
    char line[160];
    std::snprintf(line, sizeof line, "tolvex-capture: frame %lld of %lld (%.0f %%), %.1f s of video in %.1f s",
                  static_cast<long long>(done), static_cast<long long>(total_),
                  total_ > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total_) : 100.0, videoSeconds,
                  elapsed);
    return line;
}

void ProgressLine::Update(int64_t done)
{
    if (terminal_) {
        const Clock::time_point now = Clock::now();
        // The last frame passes the time limit, so the line can reach the full count.
        if (now - lastShown_ < std::chrono::milliseconds(250) && done != total_) return;
        lastShown_ = now;
        std::fprintf(out_, "\r%s\033[K", Text(done).c_str());
        lineOpen_ = true;
    } else {
        // With 25 frames, done = 2 gives 0 and prints nothing, while done = 3 gives 1 and prints;
        // a total of 0 counts as complete and prints once.
        const int64_t tenth = total_ > 0 ? done * 10 / total_ : 10;
        if (tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(out_, "%s\n", Text(done).c_str());
    }
    std::fflush(out_);
}

void ProgressLine::Finish()
{
    if (lineOpen_) std::fputs("\r\033[K", out_);
    lineOpen_ = false;
    std::fflush(out_);
}
