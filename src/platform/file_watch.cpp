// The file watch on Linux's inotify.
#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Writes count as changes as well as the close after them: a writer that
// keeps its file open between writes is still seen while it writes.
constexpr uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_DELETE_SELF | IN_MOVE_SELF;

// The branches name the events that change a folder's entries; what falls through is IN_MODIFY or
// IN_CLOSE_WRITE. IN_MOVE_SELF counts as a deletion because the folder has left the path it was
// known by.
FileChangeKind KindOf(uint32_t mask)
{
    if ((mask & IN_MOVED_TO) != 0) return FileChangeKind::kMovedIn;
    if ((mask & IN_MOVED_FROM) != 0) return FileChangeKind::kMovedOut;
    if ((mask & IN_CREATE) != 0) return FileChangeKind::kMade;
    if ((mask & (IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) return FileChangeKind::kDeleted;
    return FileChangeKind::kWritten;
}

} // namespace

// IN_NONBLOCK lets the read loop in TakeChanges end on an empty queue instead of waiting. A
// failure leaves fd_ at -1, which the other methods test.
FileWatch::FileWatch()
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FileWatch::~FileWatch()
{
    if (fd_ >= 0) close(fd_);
}

// The watch is set before the folder is listed, so a file made in between is not missed, though it
// may be reported twice. A folder that cannot be watched is skipped silently with all below it.
void FileWatch::AddFolder(const std::string& folder, std::vector<FileChange>* found)
{
    const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (wd < 0) return;
    folders_[wd] = folder;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // Links to folders are not followed, so a link back up the tree cannot make the recursion
        // endless.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
            AddFolder(it->path().string(), found);
        } else if (found != nullptr) {
            found->push_back({it->path().string(), FileChangeKind::kMade});
        }
    }
}

bool FileWatch::AddTree(const std::string& folder, std::string* error)
{
    if (fd_ < 0) {
        *error = std::string("no inotify instance: ") + std::strerror(errno);
        return false;
    }
    // A trial watch, made only to obtain the error for the caller, since AddFolder reports none.
    // Its removal queues an IN_IGNORED event that TakeChanges consumes.
    const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (wd < 0) {
        *error = "cannot watch \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    inotify_rm_watch(fd_, wd);
    AddFolder(folder, nullptr);
    return true;
}

std::vector<FileChange> FileWatch::TakeChanges()
{
    std::vector<FileChange> changes;
    if (fd_ < 0) return changes;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) break; // EAGAIN: nothing more queued
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in length, as the name follows the header. The step is taken here so
            // that each `continue` below already stands at the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end()) continue;
            // The kernel sends this last for a watch that is gone, so the descriptor's entry can
            // be dropped.
            if ((event->mask & IN_IGNORED) != 0) {
                folders_.erase(folder);
                continue;
            }
            // An event about the watched folder itself carries no name and gets the folder's own
            // path; "b.txt" in folder "a" gives "a/b.txt".
            const std::string path = event->len > 0 ? folder->second + "/" + event->name : folder->second;
            changes.push_back({path, KindOf(event->mask)});
            // A folder made or moved in is watched from now on; what it
            // already holds (written before the watch began) counts as made.
            if ((event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                AddFolder(path, &changes);
            }
        }
    }
    return changes;
}
