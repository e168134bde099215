#include "staged_output.h"

#include "output_rules.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tool_files {

StagedOutput::~StagedOutput()
{
    Discard();
}

std::string StagedOutput::Reason() const
{
    return "cannot write " + path_ + ": " + std::strerror(errno);
}

std::string StagedOutput::Open(const std::string& path)
{
    Discard();
    path_ = path;
    const std::optional<std::string> resolved = FollowLinks(path);
    if (!resolved) return Reason();
    target_ = *resolved;
    exists_ = stat(target_.c_str(), &existing_) == 0;
    if (exists_ && S_ISDIR(existing_.st_mode)) {
        errno = EISDIR;
        return Reason();
    }
    inPlace_ = exists_ && WrittenInPlace(existing_);
    if (inPlace_) {
        // A signal that interrupts the wait for a FIFO's reader ends the open.
        fd_ = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return Reason();
        writing_ = target_;
        return {};
    }
    RemoveStaleTemporaries(target_);
    std::string name = TemporaryTemplateBeside(target_);
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return "cannot create a file beside " + path + ": " + std::strerror(errno);
    writing_ = name;
    // Held while this run lives, so no later run takes it for a stale one.
    if (!MarkTemporaryInUse(fd_)) {
        const std::string error = "cannot lock " + name + ": " + std::strerror(errno);
        Discard();
        return error;
    }
    return {};
}

std::string StagedOutput::Commit()
{
    if (fd_ < 0) {
        errno = EBADF;
        return Reason();
    }
    std::string error;
    if (inPlace_) {
        // No fsync on this path: a FIFO would refuse it with EINVAL.
        if (close(fd_) != 0) error = Reason();
        fd_ = -1;
        return error;
    }
    // mkstemp makes the file private: give it the permissions of the file it
    // replaces, or the usual ones for a new file.
    if (fchmod(fd_, FinishedFileMode(exists_, existing_)) != 0 || fsync(fd_) != 0) error = Reason();
    // Closes even after a failure, keeping the first error.
    if (close(fd_) != 0 && error.empty()) error = Reason();
    fd_ = -1;
    if (error.empty() && std::rename(writing_.c_str(), target_.c_str()) != 0) error = Reason();
    if (!error.empty()) {
        Discard();
        return error;
    }
    writing_.clear();
    return {};
}

void StagedOutput::Discard()
{
    // Cleanup must not replace the errno of an earlier failure.
    const int saved = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!inPlace_ && !writing_.empty()) unlink(writing_.c_str());
    writing_.clear();
    errno = saved;
}

} // namespace tool_files
