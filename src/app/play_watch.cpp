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

std::chrono::milliseconds SaveSettler::UntilDue(PlayTime now) const
{
    if (!pending_) return std::chrono::milliseconds::max();
    if (!partial_ || now - last_ >= kSettle) return std::chrono::milliseconds{0};
    return std::chrono::ceil<std::chrono::milliseconds>(last_ + kSettle - now);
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
    for (const FileChange& change : watch_.TakeChanges()) {
        if (CountsAsSave(change.path)) settler_.Changed(now, change.whole);
    }
    return settler_.Due(now);
}
