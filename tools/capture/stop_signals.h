// stop_signals.h: Ctrl-C and its kin as a request to stop, for a run that
// must clean up before it ends (a video being encoded).
//
// While a StopSignals lives, SIGINT, SIGTERM, SIGHUP and SIGXFSZ only raise
// a flag that the run checks between its steps; a blocking call that one
// interrupts returns EINTR (the handler does not restart it), so the run
// gets to its check soon. SIGPIPE is ignored meanwhile: a write to a program
// that has gone fails with EPIPE instead of ending the tool. Signals the
// process ignored stay ignored. Once the run has cleaned up, EndIfStopped
// puts the old handlers back and delivers the signal again, so the tool
// ends as that signal asks (a shell sees "interrupted", not an exit code).
//
// One at a time per process; main thread.
#pragma once

#include <signal.h>

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once one of the signals arrived.
    static bool Stopped();
    // The signal that arrived, 0 when none.
    static int Signal();
    // Restores the handlers; then, when a signal arrived, delivers it anew.
    void EndIfStopped();

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
    static constexpr int kCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction previous_[kCount] {};
    bool installed_[kCount]{};
    bool restored_ = false;
};
