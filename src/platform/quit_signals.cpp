// SIGINT and SIGTERM handlers that only raise a flag.
#include "platform/quit_signals.h"

#include <atomic>
#include <csignal>

namespace {

// Lock-free, so the handler may touch it.
std::atomic<int> quitSignalled{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int)
{
    quitSignalled.store(1);
}

} // namespace

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; nothing waits on one for the flag.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeQuitSignal()
{
    return quitSignalled.exchange(0) != 0;
}

bool QuitSignalPending()
{
    return quitSignalled.load() != 0;
}
