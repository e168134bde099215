// play_watch.h: saves under the play mode's folders, seen once and whole.
//
// The file watch (file_watch.h) reports every write, rename and deletion.
// A save by rename (a temporary written and renamed onto the file, as most
// editors and our tools save) arrives whole in one event: it is due at
// once. A save in several writes to the file itself (or a deletion, which a
// new file may follow) is a burst, so its reload waits until the burst has
// been quiet for kSettle: one save gives one reload, of the file as it
// stands complete. Only scripts (.tss, .TSB), meshes (.mesh), materials
// (.mat), textures (.tex) and images (.png, .jpg, .jpeg) count, in any
// letter case and not hidden: an editor's temporaries and backups, the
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
    // A change at `now`; `whole`: a file renamed into place, complete.
    void Changed(PlayTime now, bool whole)
    {
        pending_ = true;
        if (!whole) partial_ = true, last_ = now;
    }
    // True once (then false until the next change) when a change waits and
    // no write of a burst has come for kSettle (at once after renames alone).
    bool Due(PlayTime now)
    {
        if (!pending_ || (partial_ && now - last_ < kSettle)) return false;
        pending_ = false;
        partial_ = false;
        return true;
    }
    // How long until Due can be true without a new change: zero when it is
    // due now, max() when nothing waits.
    std::chrono::milliseconds UntilDue(PlayTime now) const;

private:
    PlayTime last_{};
    bool pending_ = false;
    bool partial_ = false;
};

class PlayWatch {
public:
    // Watches each folder's tree. False with the reason in `error`.
    bool Start(const std::vector<std::string>& folders, std::string* error);
    // True when a save has settled: time to reload. One read of the kernel's
    // queue, no wait.
    bool SaveDue(PlayTime now);
    // See SaveSettler::UntilDue: how long the frame loop may wait.
    std::chrono::milliseconds UntilDue(PlayTime now) const { return settler_.UntilDue(now); }

private:
    FileWatch watch_;
    SaveSettler settler_;
};
