/*
 * Walks a name to its real target, then supplies the temporary's name, the byte loop and the final
 * permissions for writing it. No state is kept between calls. Failures are reported through errno,
 * so the caller must read it before another call changes it.
 */
#include "output_rules.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tool_files {

std::optional<std::string> FollowLinks(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        // A name that does not exist yet also ends the walk here, so new files and the targets of
        // dangling links are accepted.
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return std::nullopt;
        // readlink cuts a long target silently, so a full buffer counts as truncated.
        if (static_cast<size_t>(length) >= link.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        link.resize(static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        if (link.empty() || link[0] == '/' || slash == std::string::npos) {
            path = link;
        } else {
            // "out/a" linking to "../b" becomes "out/../b".
            path = path.substr(0, slash + 1) + link;
        }
    }
    errno = ELOOP;
    return std::nullopt;
}

std::string TemporaryTemplateBeside(const std::string& target)
{
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // With NAME_MAX at 255, as on Linux, the 11-byte suffix leaves 244: a 250-byte name loses its
    // last 6.
    const size_t nameRoom = NAME_MAX - (sizeof kSuffix - 1);
    return target.substr(0, nameStart + std::min(target.size() - nameStart, nameRoom)) + kSuffix;
}

mode_t FinishedFileMode(bool exists, const struct stat& existing)
{
    if (exists && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    // umask can only be read by setting it, so it is put back at once; 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool WrittenInPlace(const struct stat& existing)
{
    return !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode);
}

bool WriteAllBytes(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace tool_files
