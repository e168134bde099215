// Sync lines: controller keys placed on the music's events.
//
// The music's sync table (written by musicgen --sync) lists its events, one a
// line: `TICK KIND VOLUME`, or `TICK section NAME`; lines starting with '#'
// and blank ones are skipped. Inside a Keys block a line
//
//     Sync KIND[,KIND...] FROM TO ROW [| ROW]...
//
// stands for key rows: for every event of one of those kinds whose tick,
// counted from the scene's start (the last SetSceneStart line before it),
// lies in [FROM, TO), one key per ROW. A ROW `+N VALUES...` is a key N ticks
// after the event, `-N VALUES...` one N ticks before it; `+N*` (or `-N*`)
// scales the values by the event's volume / 64, printed as %.4g. A key that
// would reach the next event (or TO), or would not come after the key before
// it, is left out, so the keys stay in order. Events on the tick of the one
// before them count once.
//
// The functions are pure: they keep no state and may run on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsbc {

struct SyncEvent {
    double tick = 0;
    std::string kind;
    double volume = 0; // 0 for a section, whose third word is its name
};

struct SyncTable {
    std::vector<SyncEvent> events; // in the order of the file
};

struct SyncTableResult {
    SyncTable table;
    std::string error; // "FILE:LINE: message" when the text is not a sync table
    bool Ok() const { return error.empty(); }
};

// Reads a sync table's text; `fileName` names it in the error.
SyncTableResult ReadSyncTable(std::string_view text, std::string_view fileName);

// True when `line` is a Sync line (its first word is Sync).
bool IsSyncLine(std::string_view line);
// The tick a `SetSceneStart TICK` line sets; false for any other line.
bool SceneStartLine(std::string_view line, double* start);

struct SyncExpansion {
    std::vector<std::string> rows; // the key rows, in order
    std::string error;             // why the line gives none
    bool Ok() const { return error.empty(); }
};

// The key rows of one Sync line, with the scene's start and the table
// (nullptr when none was given).
SyncExpansion ExpandSyncLine(std::string_view line, double sceneStart, const SyncTable* table);

} // namespace tsbc
