/*
 * Decides when changes under the watched folders amount to a finished save. SaveDue drains the
 * file watch, sorts changes by path into saves, temporaries and the rest, and passes their times
 * to the settler, which judges whether the wait is over. UntilDue reads the same settler and set
 * of temporaries, so its answer reflects the changes taken by the last SaveDue.
 */
#include "app/play_watch.h"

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
    if (now >= quietFrom_) return std::chrono::milliseconds{0};
    // Rounded up: with 0.4 ms left, cutting down would answer 0 while Due still refuses.
    return std::chrono::ceil<std::chrono::milliseconds>(quietFrom_ - now);
}

bool IsSaveTemporary(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    const size_t dot = name.rfind('.');
    // "live.tss.tmp" loses ".tmp" and "live.tss" counts; "live.tss" itself leaves "live", which
    // does not.
    return dot != std::string::npos && dot > 0 && CountsAsSave(name.substr(0, dot));
}

std::chrono::milliseconds PlayWatch::UntilDue(PlayTime now) const
{
    const std::chrono::milliseconds quiet = settler_.UntilDue(now);
    // Held by a temporary: looked at again soon (its rename wakes nothing).
    if (!temporaries_.empty() && quiet != std::chrono::milliseconds::max()) {
        // Without the 5 ms floor a passed quiet would give 0 while the temporary still makes
        // SaveDue refuse, and the caller would poll without a pause.
        return std::max(quiet, std::chrono::milliseconds{5});
    }
    return quiet;
}

bool PlayWatch::Start(const std::vector<std::string>& folders, std::string* error)
{
    for (const std::string& folder : folders) {
        if (!watch_.AddTree(folder, error)) return false;
    }
    return true;
}

void PlayWatch::AlsoCount(const std::string& path)
{
    // Normalised as text only, so "/a/./t.txt" and "/a/t.txt" match, but links are not resolved.
    // Lookups must normalise the same way.
    alsoCounted_.insert(std::filesystem::path(path).lexically_normal().string());
}

bool PlayWatch::Counts(const std::string& path) const
{
    return CountsAsSave(path) || alsoCounted_.count(std::filesystem::path(path).lexically_normal().string()) != 0;
}

bool PlayWatch::IsTemporary(const std::string& path) const
{
    if (IsSaveTemporary(path)) return true;
    // The same rule for the files that also count: "table.txt.tmp-1a2B3c".
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    std::string name = file.filename().string();
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 &&
           alsoCounted_.count((file.parent_path() / name.substr(0, dot)).string()) != 0;
}

bool PlayWatch::SaveDue(PlayTime now)
{
    for (const FileChange& change : watch_.TakeChanges()) {
        // Unrelated files stir too, so activity anywhere in the folders prolongs a temporary's
        // hold.
        settler_.Stirred(now);
        // Tested before IsTemporary: a name such as "a.tss.png" fits both and is taken as a save.
        if (Counts(change.path)) {
            settler_.Changed(now, change.kind == FileChangeKind::kMovedIn);
        } else if (IsTemporary(change.path)) {
            if (change.kind == FileChangeKind::kMade) temporaries_.insert(change.path);
            if (change.kind == FileChangeKind::kMovedOut || change.kind == FileChangeKind::kDeleted) {
                temporaries_.erase(change.path);
            }
        }
    }
    // Read after the whole batch, so a temporary made and renamed within it holds nothing back.
    const bool held = !temporaries_.empty();
    const bool due = settler_.Due(now, held);
    // A temporary never renamed holds no later save back.
    if (due && held) temporaries_.clear();
    return due;
}
