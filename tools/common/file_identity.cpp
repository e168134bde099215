/*
 * Compares the output's device and inode with those of the inputs in turn and reports the first
 * match.
 */
#include "file_identity.h"

#include <sys/stat.h>

namespace tool_files {

std::string OutputOverInput(const std::string& output, std::span<const std::string> inputs)
{
    struct stat out {};
    if (stat(output.c_str(), &out) != 0) return {};
    for (const std::string& input : inputs) {
        struct stat in {};
        // Inode numbers are unique only within one device, so both must match; an input that stat
        // cannot reach is passed over.
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            return "refusing to write \"" + output + "\": it is the input \"" + input + "\"";
        }
    }
    return {};
}

std::string OutputOverInput(const std::string& output, std::initializer_list<std::string> inputs)
{
    return OutputOverInput(output, std::span<const std::string>(inputs.begin(), inputs.size()));
}

} // namespace tool_files
