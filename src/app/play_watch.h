// play_watch.h: saves under the play mode's folders, seen once and whole.
//
// The file watch (file_watch.h) reports every write, rename and deletion.
// A save by rename (a temporary written and renamed onto the file, as most
// editors and our tools save) arrives whole in one event: it needs no
// settling, only kRenameSettle for the renames of the same commit (kelc
// import renames all its files into place one after another). A save in
// several writes to the file itself (or a deletion, which a new file may
// follow) is a burst, so its reload waits until the burst has been quiet
// for kSettle: one save gives one reload, of the files as they stand
// complete. While the temporary of a save by rename is still there (made
// and not yet renamed, as kelc import's other files are while it renames
// the first), the save is not over: nothing is due until the last is
// renamed, or nothing has changed for kStaleTemporary (a writer that died).
// Only scripts (.tss, .TSB), meshes (.mesh), materials (.mat),
// textures (.tex) and images (.png, .jpg, .jpeg) count, in any letter case
// and not hidden, and the files named to AlsoCount (the sync table): an
// editor's temporaries and backups, the sources kelc reads and whatever
// else lives in the folder do not.
// Main thread.
#pragma once

#include "platform/file_watch.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

using PlayTime = std::chrono::steady_clock::time_point;

// The quiet a burst of writes ends with.
inline constexpr std::chrono::milliseconds kSettle{60};
// The quiet after a file renamed into place, for the other renames of the
// same save.
inline constexpr std::chrono::milliseconds kRenameSettle{5};

// Whether a change of `path` can be a save of a script or resource.
bool CountsAsSave(const std::string& path);
// Whether `path` looks like the temporary of such a save: its name without
// a leading dot and its last extension counts (".live.tss.tmp",
// "crate.mesh.tmp-1a2B3c").
bool IsSaveTemporary(const std::string& path);

// How long a temporary that is never renamed holds a save back.
inline constexpr std::chrono::milliseconds kStaleTemporary{1000};

// The debouncing alone, on given times.
class SaveSettler {
public:
    // A change at `now`; `whole`: a file renamed into place, complete.
    void Changed(PlayTime now, bool whole)
    {
        const PlayTime quiet = now + (whole ? kRenameSettle : kSettle);
        quietFrom_ = pending_ ? std::max(quietFrom_, quiet) : quiet;
        pending_ = true;
    }
    // Any change at `now`, of a save's file or not: the time a temporary's
    // hold lasts from.
    void Stirred(PlayTime now) { lastStir_ = now; }
    // True once (then false until the next change) when a change waits and
    // the quiet its changes ask for has passed; `temporaries`: a save's
    // temporary is still there, which holds it back up to kStaleTemporary.
    bool Due(PlayTime now, bool temporaries = false)
    {
        if (!pending_ || now < quietFrom_) return false;
        if (temporaries && now - lastStir_ < kStaleTemporary) return false;
        pending_ = false;
        return true;
    }
    // How long until Due can be true without a new change: zero when it is
    // due now, max() when nothing waits.
    std::chrono::milliseconds UntilDue(PlayTime now) const;

private:
    PlayTime quietFrom_{};
    PlayTime lastStir_{};
    bool pending_ = false;
};

class PlayWatch {
public:
    // Watches each folder's tree. False with the reason in `error`.
    bool Start(const std::vector<std::string>& folders, std::string* error);
    // A save of the file at `path` (absolute, in a watched folder) counts
    // too, whatever its kind.
    void AlsoCount(const std::string& path);
    // True when a save has settled: time to reload. One read of the kernel's
    // queue, no wait.
    bool SaveDue(PlayTime now);
    // See SaveSettler::UntilDue: how long the frame loop may wait.
    std::chrono::milliseconds UntilDue(PlayTime now) const;

private:
    FileWatch watch_;
    SaveSettler settler_;
    std::set<std::string> temporaries_; // of saves by rename, made and not renamed yet
    std::set<std::string> alsoCounted_; // lexically normal
    bool Counts(const std::string& path) const;
    bool IsTemporary(const std::string& path) const;
};
