// Writes a whole file so that readers see either the old file or the
// complete new one: the bytes go to a temporary file beside the target,
// which is flushed and then renamed over it. On any failure the temporary
// file is removed and the target is left as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tool_files {

// Empty on success, else why the file could not be written.
std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

} // namespace tool_files
