// Running a built tool as a user does: through the shell, in a temporary
// folder that receives its standard output and error.
#pragma once

#include "temp_dir.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

struct ToolRun {
    int status; // the exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// `text` as one word for /bin/sh.
inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The path of a program of the build.
inline std::string BuiltTool(const char* name)
{
    return std::string(TOLVEX_BIN_DIR) + "/" + name;
}

// Runs `tool` with `arguments` (already quoted as needed), its output kept
// in `dir`.
inline ToolRun RunTool(const TempDir& dir, const std::string& tool, const std::string& arguments)
{
    const std::string out = dir.Path("stdout");
    const std::string err = dir.Path("stderr");
    const int raw = std::system((tool + " " + arguments + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, AsText(GetFile(out)), AsText(GetFile(err))};
}
