// file_watch.h: what changes in a tree of folders, from the kernel's inotify.
//
// A FileWatch watches folders and every folder below them, including those
// made later. TakeChanges hands out, without waiting, the paths of what
// changed since the last call: a file written (at each write and when it is
// closed), made, moved in or out, or deleted, with the kind of change: a
// file moved in (a rename onto it) arrived complete, all at once. Nothing is polled: the kernel
// queues the events and the descriptor stays quiet while nothing happens.
// Deciding when a burst of changes is over (an editor's several writes, a
// write to a temporary and a rename) is the caller's business.
//
// Lifecycle: construct, AddTree for each folder, TakeChanges as often as
// wanted (each call is one non-blocking read), destroy. One thread.
#pragma once

#include <map>
#include <string>
#include <vector>

enum class FileChangeKind {
    kWritten,  // written, or closed after writing
    kMade,     // made (a new file, or one found in a new folder)
    kMovedIn,  // renamed onto its name: it arrived whole
    kMovedOut, // renamed away from its name
    kDeleted,
};

struct FileChange {
    std::string path; // folder/name
    FileChangeKind kind;
};

class FileWatch {
public:
    FileWatch();
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // False when the kernel gave no inotify instance.
    bool Ok() const { return fd_ >= 0; }
    // Watches `folder` and the folders below it. False (with the reason in
    // `error`) when `folder` cannot be watched.
    bool AddTree(const std::string& folder, std::string* error);
    // The changes since the last call, in the order the kernel reported
    // them; a path may come more than once.
    std::vector<FileChange> TakeChanges();

private:
    // Watches `folder` and the folders below it; with `found`, the files in
    // them are added to it.
    void AddFolder(const std::string& folder, std::vector<FileChange>* found);

    int fd_ = -1;
    std::map<int, std::string> folders_; // watch descriptor -> folder
};
