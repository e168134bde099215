#include "play_watch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

bool CountsAsSave(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    if (name.empty() || name[0] == '.') return false;
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* kind : {".tss", ".tsb", ".mesh", ".mat", ".tex", ".png", ".jpg", ".jpeg"}) {
        if (extension == kind) return true;
    }
    return false;
}

bool PlayWatch::Start(const std::vector<std::string>& folders, std::string* error)
{
    for (const std::string& folder : folders) {
        if (!watch_.AddTree(folder, error)) return false;
    }
    return true;
}

bool PlayWatch::SaveDue(PlayTime now)
{
    for (const std::string& path : watch_.TakeChanges()) {
        if (CountsAsSave(path)) settler_.Changed(now);
    }
    return settler_.Due(now);
}
