// play_watch.h: saves under the play mode's folders, seen once and whole.
//
// The file watch (file_watch.h) reports every write, rename and deletion.
// An editor's save is a burst of them (a temporary written and renamed onto
// the file, or several writes to the file itself), so a reload waits until
// the burst has been quiet for kSettle: one save gives one reload, of the
// file as it stands complete. Only scripts (.tss, .TSB), meshes (.mesh),
// materials (.mat), textures (.tex) and images (.png, .jpg, .jpeg) count, in
// any letter case and not hidden: an editor's temporaries and backups, the
// sources kelc reads and whatever else lives in the folder do not.
// Main thread.
#pragma once

#include "file_watch.h"

#include <chrono>
#include <string>
#include <vector>

using PlayTime = std::chrono::steady_clock::time_point;

// The quiet a burst of changes ends with.
inline constexpr std::chrono::milliseconds kSettle{60};

// Whether a change of `path` can be a save of a script or resource.
bool CountsAsSave(const std::string& path);

// The debouncing alone, on given times.
class SaveSettler {
public:
    void Changed(PlayTime now) { last_ = now, pending_ = true; }
    // True once (then false until the next change) when a change waits and
    // nothing has changed for kSettle.
    bool Due(PlayTime now)
    {
        if (!pending_ || now - last_ < kSettle) return false;
        pending_ = false;
        return true;
    }

private:
    PlayTime last_{};
    bool pending_ = false;
};

class PlayWatch {
public:
    // Watches each folder's tree. False with the reason in `error`.
    bool Start(const std::vector<std::string>& folders, std::string* error);
    // True when a save has settled: time to reload. One read of the kernel's
    // queue, no wait.
    bool SaveDue(PlayTime now);

private:
    FileWatch watch_;
    SaveSettler settler_;
};
