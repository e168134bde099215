// A set of output files written into one folder all at once, under the
// rules of every output (atomic_file.h, staged_output.h).
//
// Lifecycle: Open the folder, Add each file as soon as its bytes are made
// (they go to disk at once, so the caller need not hold them all), then
// Commit; Discard, or the destructor without Commit, removes everything
// that was staged.
//
// When the folder does not exist, Open makes a temporary folder beside it
// ("DIR.tmp-XXXXXX"), Add fills it, and Commit renames it into place:
// readers see no folder or the whole one. When it exists, Add writes each
// file whole as a temporary beside its target, and Commit renames each onto
// its target only when all of them are written; a failure before that
// leaves the folder as it was. (A rename that fails after others succeeded,
// which takes a folder that changes under the tool, is reported with the
// files already replaced.) Files other than those added are left alone.
//
// No file is written over an input: Add checks its target against the
// inputs known by then (file_identity.h) before writing it, and Commit
// checks every target against all of them before renaming anything. From Open to
// Commit or Discard, SIGINT, SIGTERM, SIGHUP and SIGXFSZ are held back, so
// an interrupt takes effect once the folder is whole or cleaned up, and a
// file-size limit fails the write instead of ending the process.
#pragma once

#include "staged_output.h"

#include <signal.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tool_files {

class StagedFolder {
public:
    StagedFolder() = default;
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Empty on success, else why the folder cannot be written.
    std::string Open(const std::string& folder, std::vector<std::string> inputs);
    // `name` is a plain file name (no '/'); a name added twice is an error.
    // Empty on success; on failure everything staged is discarded.
    std::string Add(const std::string& name, std::span<const uint8_t> bytes);
    // One more input, met after Open (Commit checks every file against it).
    void AddInput(const std::string& path) { inputs_.push_back(path); }
    // Empty on success, else why (see above).
    std::string Commit();
    void Discard();

private:
    std::string Fail(const std::string& error);

    std::string folder_;
    std::vector<std::string> inputs_;
    bool open_ = false;
    bool newFolder_ = false;
    std::string temporary_;                             // the new folder's stand-in
    std::vector<std::string> made_;                     // files in it
    std::vector<int> descriptors_;                      // open until Commit, for fsync
    std::vector<std::unique_ptr<StagedOutput>> staged_; // into an existing folder
    std::vector<std::string> names_;
    sigset_t savedMask_{};
};

} // namespace tool_files
