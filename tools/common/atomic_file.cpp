#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tool_files {

std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes)
{
    std::vector<char> temp(path.begin(), path.end());
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    temp.insert(temp.end(), kSuffix, kSuffix + sizeof kSuffix);
    int fd = mkstemp(temp.data());
    if (fd < 0) return "cannot create a file beside " + path + ": " + std::strerror(errno);
    auto fail = [&](const char* what) {
        std::string message = std::string(what) + " " + path + ": " + std::strerror(errno);
        close(fd);
        unlink(temp.data());
        return message;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; give it the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0) return fail("cannot write");
    if (close(fd) != 0) {
        std::string message = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temp.data());
        return message;
    }
    if (std::rename(temp.data(), path.c_str()) != 0) {
        std::string message = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temp.data());
        return message;
    }
    return {};
}

} // namespace tool_files
