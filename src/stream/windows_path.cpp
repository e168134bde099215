// Case-insensitive lookup of Windows-style names, one folder at a time.
#include "stream/windows_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// `folder` is the path of the folder as it will be handed to the system
// ("" stands for the current folder). Returns the entry of that folder that
// matches `component` without regard to case, or "" when none does.
std::string FindFolded(const std::string& folder, std::string_view component, bool wantFolder)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (!EqualFolded(candidate, component)) {
            continue;
        }
        if (!best.empty() && candidate >= best) {
            continue;
        }
        if (wantFolder && !IsFolder(folder + std::string(candidate))) {
            continue;
        }
        best = candidate;
    }
    closedir(dir);
    return best;
}

} // namespace

std::string ResolveWindowsPath(const char* name)
{
    if (name == nullptr) {
        return {};
    }
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (path.empty() || Exists(path)) {
        return path;
    }

    // Split into components, remembering whether a slash follows each one
    // so that repeated and trailing slashes survive as written.
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    std::string resolved;
    if (rest.front() == '/') {
        resolved = "/";
        rest.remove_prefix(1);
    }
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        parts.push_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    const bool trailingSlash = path.back() == '/';

    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const bool last = i + 1 == parts.size();
        const bool wantFolder = !last || trailingSlash;
        std::string chosen(part);
        if (!part.empty() && part != "." && part != "..") {
            const std::string exact = resolved + chosen;
            const bool fits = wantFolder ? IsFolder(exact) : Exists(exact);
            if (!fits) {
                std::string found = FindFolded(resolved, part, wantFolder);
                if (found.empty()) {
                    // Nothing deeper can exist; keep the remainder as given.
                    resolved += path.substr(static_cast<size_t>(part.data() - path.data()));
                    return resolved;
                }
                chosen = std::move(found);
            }
        }
        resolved += chosen;
        if (!last || trailingSlash) {
            resolved += '/';
        }
    }
    return resolved;
}
