// Writes a whole output file so that readers see either the old file or the
// complete new one.
//
// A regular file (or a name not yet taken) gets its bytes through a temporary
// file beside it, flushed and then renamed over it; a file it replaces keeps
// its permissions. A symbolic link is followed to its final target first, so
// the target changes and the link stays a link. Anything else (a device, a
// FIFO) cannot be replaced by renaming: it is opened and written in place.
//
// The temporary file never outlives the write: it is removed when the write
// fails, and when SIGINT, SIGTERM, SIGHUP or SIGXFSZ arrives while it exists
// (the signal then does what it would have done: the process ends). Signals
// the process ignores stay ignored. One write at a time per process.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tool_files {

// Empty on success, else why the file could not be written.
std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

} // namespace tool_files
