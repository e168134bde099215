#include "atomic_file.h"

#include "output_rules.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tool_files {

namespace {

// The temporary file of the write in progress, for the signal handler: the
// name is stored before the handler may look at it, so the handler only has
// to unlink it (async-signal-safe) and let the signal take its course.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr size_t kSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
char g_pendingTemp[PATH_MAX + 32];
std::atomic<bool> g_pendingArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RemovePendingTempAndReraise(int signal)
{
    if (g_pendingArmed.exchange(false)) {
        unlink(g_pendingTemp);
    }
    // Blocked while this handler runs, the signal is delivered with its
    // default action as soon as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Holds the cleanup handlers for the lifetime of one temporary file, and
// blocks the signals around the moments the temporary appears and goes.
class PendingTemp {
public:
    PendingTemp()
    {
        struct sigaction ours {};
        ours.sa_handler = RemovePendingTempAndReraise;
        sigemptyset(&ours.sa_mask);
        for (int signal : kCleanupSignals) sigaddset(&ours.sa_mask, signal);
        for (size_t i = 0; i < kSignalCount; ++i) {
            sigaction(kCleanupSignals[i], nullptr, &previous_[i]);
            installed_[i] = previous_[i].sa_handler != SIG_IGN;
            if (installed_[i]) sigaction(kCleanupSignals[i], &ours, nullptr);
        }
    }
    ~PendingTemp()
    {
        g_pendingArmed = false;
        for (size_t i = 0; i < kSignalCount; ++i) {
            if (installed_[i]) sigaction(kCleanupSignals[i], &previous_[i], nullptr);
        }
    }
    PendingTemp(const PendingTemp&) = delete;
    PendingTemp& operator=(const PendingTemp&) = delete;

    // mkstemp beside the target, with the signals held back until the name
    // is armed for the handler. The name is in g_pendingTemp.
    int Create(const std::string& templateName)
    {
        if (templateName.size() >= sizeof g_pendingTemp) {
            errno = ENAMETOOLONG;
            return -1;
        }
        Blocked blocked;
        std::memcpy(g_pendingTemp, templateName.c_str(), templateName.size() + 1);
        int fd = mkstemp(g_pendingTemp);
        g_pendingArmed = fd >= 0;
        // A lock, so that a StagedOutput of the same target leaves it alone.
        if (fd >= 0) MarkTemporaryInUse(fd);
        return fd;
    }
    // Renames the temporary onto `target`; a signal meets either the
    // temporary or the finished file, never a name left behind.
    bool RenameOnto(const std::string& target)
    {
        Blocked blocked;
        bool ok = std::rename(g_pendingTemp, target.c_str()) == 0;
        if (ok) g_pendingArmed = false;
        return ok;
    }
    void Remove()
    {
        int saved = errno;
        if (g_pendingArmed.exchange(false)) unlink(g_pendingTemp);
        errno = saved;
    }

private:
    struct Blocked {
        sigset_t saved;
        Blocked()
        {
            sigset_t set;
            sigemptyset(&set);
            for (int signal : kCleanupSignals) sigaddset(&set, signal);
            pthread_sigmask(SIG_BLOCK, &set, &saved);
        }
        ~Blocked() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
    };
    struct sigaction previous_[kSignalCount] {};
    bool installed_[kSignalCount]{};
};

std::string Reason(const std::string& path)
{
    return "cannot write " + path + ": " + std::strerror(errno);
}

// A device or FIFO: its bytes go straight to it; nothing can be renamed.
std::string WriteInPlace(const std::string& path, const std::string& target, std::span<const uint8_t> bytes)
{
    int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Reason(path);
    bool written = WriteAllBytes(fd, bytes);
    std::string error = written ? std::string() : Reason(path);
    if (close(fd) != 0 && error.empty()) error = Reason(path);
    return error;
}

} // namespace

std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes)
{
    const std::optional<std::string> resolved = FollowLinks(path);
    if (!resolved) return Reason(path);
    const std::string& target = *resolved;
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && WrittenInPlace(existing)) return WriteInPlace(path, target, bytes);

    PendingTemp temp;
    int fd = temp.Create(TemporaryTemplateBeside(target));
    if (fd < 0) return "cannot create a file beside " + path + ": " + std::strerror(errno);
    auto fail = [&] {
        std::string message = Reason(path);
        close(fd);
        temp.Remove();
        return message;
    };
    if (!WriteAllBytes(fd, bytes)) return fail();
    // mkstemp makes the file private: give it the permissions of the file it
    // replaces, or the usual ones for a new file.
    if (fchmod(fd, FinishedFileMode(exists, existing)) != 0 || fsync(fd) != 0) return fail();
    if (close(fd) != 0) {
        std::string message = Reason(path);
        temp.Remove();
        return message;
    }
    if (!temp.RenameOnto(target)) {
        std::string message = Reason(path);
        temp.Remove();
        return message;
    }
    return {};
}

} // namespace tool_files
