// An output file that takes a while to make, written by the tool or by a
// program it starts, under the same rules as WriteFileAtomically
// (atomic_file.h): the name is followed through its links to the final
// target; a regular file (or a name not yet taken) is made as a temporary
// file beside it, named "TARGET.tmp-XXXXXX", which Commit gives the
// permissions of the file it replaces and renames onto the target; a device
// or FIFO is opened and written in place. Until Commit succeeds, Discard or
// the destructor removes the temporary, so readers see the old file or the
// whole new one. The temporary is locked while its run lives; Open removes
// the unlocked temporaries of the same target that a killed run left.
//
// It catches no signals: a tool that can be interrupted stops at a point of
// its choosing and lets Discard run (tools/capture/stop_signals.h).
#pragma once

#include <sys/stat.h>

#include <string>

namespace tool_files {

class StagedOutput {
public:
    StagedOutput() = default;
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Empty on success, else why `path` cannot be written (a folder, a link
    // that loops, no room for a temporary beside it). Opening a FIFO waits
    // for its reader.
    std::string Open(const std::string& path);
    // Open for writing: the temporary, or the device itself.
    int Descriptor() const { return fd_; }
    // The name of what receives the bytes now: the temporary, or the device.
    const std::string& WritingPath() const { return writing_; }
    // True for a device or FIFO, which has no temporary.
    bool InPlace() const { return inPlace_; }
    // Flushes and closes; a temporary gets its permissions and is renamed
    // onto the target. Empty on success, else why (the temporary is gone).
    std::string Commit();
    // Closes, and removes the temporary; nothing happens to the target.
    void Discard();

private:
    std::string Reason() const;

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // where the links lead
    std::string writing_; // the temporary, or the target written in place
    int fd_ = -1;
    bool inPlace_ = false;
    bool exists_ = false;
    struct stat existing_ {};
};

} // namespace tool_files
