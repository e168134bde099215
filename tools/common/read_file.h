// Reads a whole input file for a tool: its bytes, or nothing when it cannot
// be read (errno then tells why; a folder gives EISDIR).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tool_files {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

} // namespace tool_files
