#include "read_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tool_files {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path)
{
    // A folder opens as a stream on Linux and reads as an error; say so plainly.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        errno = EISDIR;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace tool_files
