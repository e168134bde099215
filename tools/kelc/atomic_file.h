// Writes a whole file so that readers see either the old file or the new
// one: the bytes go to a temporary file beside it, which is flushed to disk
// and then renamed over the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False with a message in `error` when the file could not be written; the
// target is then unchanged and no temporary file is left.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
