// Keeps a tool from writing over one of its own inputs: two names are the
// same file when they lead, through any links, to the same device and inode
// ("./a.tss" and "a.tss", a hard link, a symbolic link to it).
#pragma once

#include <initializer_list>
#include <span>
#include <string>

namespace tool_files {

// Empty when `output` is none of `inputs` (an output that does not exist yet
// is none), else a message that names both.
std::string OutputOverInput(const std::string& output, std::span<const std::string> inputs);
std::string OutputOverInput(const std::string& output, std::initializer_list<std::string> inputs);

} // namespace tool_files
