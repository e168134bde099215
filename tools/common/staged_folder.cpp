/*
 * Collects a set of output files on disk and puts them in place together. Open picks one of two
 * paths: a new folder is built whole under a temporary name, while in an existing one each file
 * becomes a StagedOutput; Add and Commit follow that choice through newFolder_. Once a set is
 * open, a failure goes through Fail, which discards the set, so work starts again with Open.
 */
#include "staged_folder.h"

#include "file_identity.h"
#include "output_rules.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tool_files {

namespace {

// Reads errno, so call it before anything else can change it; as an argument of Fail it is
// evaluated before Discard runs.
std::string Reason(const std::string& what)
{
    return "cannot write " + what + ": " + std::strerror(errno);
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Each staged file stays open until Commit: a model of many meshes needs
// more descriptors than the usual soft limit.
void RaiseOpenFileLimit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Starts writing the file's pages out while the caller makes the next
// file, so that Commit's fsync finds little left to do.
void StartWriteback(int fd)
{
    // A length of 0 means up to the end of the file. This does not wait for the writes to finish,
    // so Commit still needs fsync.
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

StagedFolder::~StagedFolder()
{
    Discard();
}

std::string StagedFolder::Open(const std::string& folder, std::vector<std::string> inputs)
{
    // Ends an earlier set first, which also restores its signal mask before savedMask_ is
    // overwritten below.
    Discard();
    folder_ = folder;
    inputs_ = std::move(inputs);
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&set, signal);
    // The mask belongs to the calling thread, so Commit or Discard has to run on this same thread
    // to restore it.
    pthread_sigmask(SIG_BLOCK, &set, &savedMask_);
    open_ = true;
    RaiseOpenFileLimit();

    struct stat existing {};
    if (stat(folder.c_str(), &existing) == 0) {
        if (!S_ISDIR(existing.st_mode)) {
            errno = ENOTDIR;
            return Fail(Reason(folder));
        }
        return {};
    }
    if (errno != ENOENT) return Fail(Reason(folder));
    newFolder_ = true;
    temporary_ = TemporaryTemplateBeside(folder);
    if (mkdtemp(temporary_.data()) == nullptr) {
        temporary_.clear();
        return Fail("cannot make a folder beside " + folder + ": " + std::strerror(errno));
    }
    return {};
}

std::string StagedFolder::Add(const std::string& name, std::span<const uint8_t> bytes)
{
    if (!open_) return "cannot write " + name + ": no folder is open";
    const std::string target = Join(folder_, name);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return Fail("cannot write \"" + name + "\" into " + folder_ + ": not a plain file name");
    }
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
        return Fail("cannot write " + target + " twice");
    }
    names_.push_back(name);
    if (const std::string same = OutputOverInput(target, inputs_); !same.empty()) return Fail(same);

    if (newFolder_) {
        const std::string path = Join(temporary_, name);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return Fail(Reason(target));
        // Recorded before the write, so that Discard also removes a file that was only partly
        // written.
        made_.push_back(path);
        descriptors_.push_back(fd);
        if (!WriteAllBytes(fd, bytes)) return Fail(Reason(target));
        StartWriteback(fd);
    } else {
        staged_.push_back(std::make_unique<StagedOutput>());
        std::string error = staged_.back()->Open(target);
        if (error.empty() && !WriteAllBytes(staged_.back()->Descriptor(), bytes)) error = Reason(target);
        if (!error.empty()) return Fail(error);
        StartWriteback(staged_.back()->Descriptor());
    }
    return {};
}

std::string StagedFolder::Commit()
{
    if (!open_) return "cannot write " + folder_ + ": no folder is open";
    for (const std::string& name : names_) {
        // Checked again because AddInput may have named more inputs since the file was added.
        if (const std::string same = OutputOverInput(Join(folder_, name), inputs_); !same.empty()) return Fail(same);
    }
    if (newFolder_) {
        for (size_t i = 0; i < descriptors_.size(); ++i) {
            const int fd = descriptors_[i];
            // Forgotten before the close, so that a failure here cannot make Discard close the
            // same number twice.
            descriptors_[i] = -1;
            const bool synced = fsync(fd) == 0;
            if (close(fd) != 0 || !synced) return Fail(Reason(folder_));
        }
        // mkdtemp makes the folder private: give it the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        // rename puts a folder only onto a free name or an empty folder, so one that was filled
        // meanwhile makes Commit fail and stays as it is.
        if (chmod(temporary_.c_str(), 0777 & ~mask) != 0 || rename(temporary_.c_str(), folder_.c_str()) != 0) {
            return Fail(Reason(folder_));
        }
        made_.clear();
        temporary_.clear();
    } else {
        for (size_t i = 0; i < staged_.size(); ++i) {
            std::string error = staged_[i]->Commit();
            if (!error.empty()) {
                // Files already renamed are not brought back, so the message counts them: a
                // failure at i = 2 of 5 reads "after 2 of 5".
                if (i > 0) {
                    error += " (after " + std::to_string(i) + " of " + std::to_string(staged_.size()) +
                             " files were replaced)";
                }
                return Fail(error);
            }
        }
    }
    staged_.clear();
    Discard();
    return {};
}

std::string StagedFolder::Fail(const std::string& error)
{
    Discard();
    return error;
}

void StagedFolder::Discard()
{
    const int saved = errno;
    for (int fd : descriptors_) {
        if (fd >= 0) close(fd);
    }
    descriptors_.clear();
    // The files go first, since rmdir removes only an empty folder.
    for (const std::string& file : made_) unlink(file.c_str());
    made_.clear();
    if (!temporary_.empty()) rmdir(temporary_.c_str());
    temporary_.clear();
    staged_.clear(); // each removes its temporary
    names_.clear();
    newFolder_ = false;
    // Restored after the cleanup: a signal held back meanwhile arrives here, when the removals
    // above have been done.
    if (open_) pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    open_ = false;
    errno = saved;
}

} // namespace tool_files
