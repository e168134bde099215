// The pieces every output of the tools shares (atomic_file.h,
// staged_output.h): where a name finally leads, the name of the temporary
// file that stands in for it, and the permissions the finished file gets.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tool_files {

// The file that `path` finally names once every symbolic link on the way is
// followed (a link's relative target counts from the link's folder); nullopt
// with errno set when a link cannot be read or the links loop. Trailing
// slashes are dropped, so a temporary lands beside the target, not in it.
std::optional<std::string> FollowLinks(std::string path);

// A mkstemp template beside `target`: its name, shortened where needed so
// that the ".tmp-XXXXXX" suffix still fits a file name.
std::string TemporaryTemplateBeside(const std::string& target);

// Marks the temporary open at `fd` as in use, with an advisory lock that
// ends with the process: a later run can then tell one that a killed run
// left behind. False with errno set when the lock cannot be taken.
bool MarkTemporaryInUse(int fd);

// Removes what killed runs left beside `target`: files named as
// TemporaryTemplateBeside names them (six letters or digits after
// ".tmp-"), regular, of this user, and held by no running tool.
void RemoveStaleTemporaries(const std::string& target);

// The permissions of a finished output: those of the regular file it
// replaces (`existing`, when `exists`), else the usual ones for a new file
// (0666 under the umask).
mode_t FinishedFileMode(bool exists, const struct stat& existing);

// True for what cannot be replaced by renaming and is written in place: a
// device, a FIFO, a socket.
bool WrittenInPlace(const struct stat& existing);

// Writes all of `bytes` to `fd`, going on after EINTR; false with errno set.
bool WriteAllBytes(int fd, std::span<const uint8_t> bytes);

} // namespace tool_files
