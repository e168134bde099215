/*
 * Settles where an output's name leads, names its temporary, clears away abandoned ones and writes
 * the bytes. The functions keep no state; two things join them: the template from
 * TemporaryTemplateBeside, which RemoveStaleTemporaries turns back into a search prefix, and the
 * lock that MarkTemporaryInUse takes and the removal tests. A target goes through FollowLinks
 * first, so that its temporary lands in the real file's folder, where a rename can replace it.
 */
#include "output_rules.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace tool_files {

std::optional<std::string> FollowLinks(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        // A name that does not exist ends the walk too, so a dangling link leads to the file it
        // would create.
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return std::nullopt;
        // readlink cuts a long target short without saying so; a full buffer may be such a cut, so
        // it counts as too long.
        if (static_cast<size_t>(length) >= link.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        link.resize(static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        if (link.empty() || link[0] == '/' || slash == std::string::npos) {
            path = link;
        } else {
            // Keeps the link's folder: "out/a" pointing to "b" becomes "out/b".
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
    // With a NAME_MAX of 255 and the 11 characters of the suffix, 244 remain for the name.
    const size_t nameRoom = NAME_MAX - (sizeof kSuffix - 1);
    return target.substr(0, nameStart + std::min(target.size() - nameStart, nameRoom)) + kSuffix;
}

bool MarkTemporaryInUse(int fd)
{
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void RemoveStaleTemporaries(const std::string& target)
{
    const std::string pattern = TemporaryTemplateBeside(target); // FOLDER/NAME.tmp-XXXXXX
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
    const std::string file = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const std::string prefix = file.substr(0, file.size() - 6);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
            continue;
        }
        const std::string path = folder + "/" + name;
        // O_NONBLOCK keeps a FIFO of a matching name from stalling the open, and O_NOFOLLOW
        // refuses a link, so the checks below see the entry itself.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        // A lock that can be taken is held by nobody: the run that made it is gone.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

mode_t FinishedFileMode(bool exists, const struct stat& existing)
{
    if (exists && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    // umask() reports the mask only by replacing it, so it is put back at once; 022 then gives
    // 0644.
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
        // write may take only part of the bytes, so the next round goes on from `done`.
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
