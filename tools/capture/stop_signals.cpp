#include "stop_signals.h"

#include <atomic>

namespace {

volatile sig_atomic_t g_stopSignal = 0;

extern "C" void RememberStop(int signal)
{
    if (g_stopSignal == 0) g_stopSignal = signal;
}

} // namespace

StopSignals::StopSignals()
{
    g_stopSignal = 0;
    struct sigaction ours {};
    ours.sa_handler = RememberStop;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = 0; // no SA_RESTART: a blocked write or wait returns EINTR
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < kCount; ++i) {
        sigaction(kSignals[i], nullptr, &previous_[i]);
        installed_[i] = previous_[i].sa_handler != SIG_IGN;
        if (installed_[i]) sigaction(kSignals[i], kSignals[i] == SIGPIPE ? &ignore : &ours, nullptr);
    }
}

StopSignals::~StopSignals()
{
    if (!restored_) {
        for (int i = 0; i < kCount; ++i) {
            if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
}

bool StopSignals::Stopped()
{
    return g_stopSignal != 0;
}

int StopSignals::Signal()
{
    return g_stopSignal;
}

void StopSignals::EndIfStopped()
{
    for (int i = 0; i < kCount; ++i) {
        if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    restored_ = true;
    const int signal = g_stopSignal;
    if (signal == 0) return;
    // A handler the tool had before (none, as it stands) would only run
    // again; the signal's own default is what ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}
