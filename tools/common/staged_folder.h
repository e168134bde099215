// A set of output files written into one folder all at once, under the
// rules of every output (atomic_file.h, staged_output.h).
//
// When the folder does not exist, it is made as a temporary folder beside
// it ("DIR.tmp-XXXXXX"), filled, and renamed into place: readers see no
// folder or the whole one. When it exists, every file is first written
// whole as a temporary beside its target, and only when all of them are,
// each is renamed onto its target; a failure before that leaves the folder
// as it was. (A rename that fails after others succeeded, which takes a
// folder that changes under the tool, is reported with the files already
// replaced.)
//
// No file is written over an input: every target is checked against
// `inputs` (file_identity.h) before anything is written. SIGINT, SIGTERM,
// SIGHUP and SIGXFSZ are held back while the files are written and
// renamed, so an interrupt takes effect after the folder is whole, or a
// failed write (a file-size limit) cleans up first. Files other than those
// named are left alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tool_files {

struct FolderFile {
    std::string name; // a plain file name, no '/'
    std::span<const uint8_t> bytes;
};

// Empty on success, else why nothing (see above) was written.
std::string WriteFolderAtomically(const std::string& folder, const std::vector<FolderFile>& files,
    std::span<const std::string> inputs);

} // namespace tool_files
