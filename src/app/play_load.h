// play_load.h: the play mode's scripts, loaded and loaded again on a save,
// with every content error survived.
//
// In play mode the engine's FatalError does not end the program: the shell
// installed by InstallPlayShell raises a ContentError instead, which unwinds
// the interpreter's and the loaders' frames (their blocks and held resources
// are given back on the way) and is caught here or in the play loop. Errors
// of the shell itself (no window, no GL context) still end the program.
//
// A load reads every script first: a .tss text is compiled in memory by the
// compiler tsbc uses (its errors, `FILE:LINE: message`, leave the engine
// untouched and the scenes playing), with the sync table (read again at
// every load) for its Sync lines; a .TSB is taken as it is. Then the
// engine's tables are reset as the tests and tools reset them (scenes,
// meshes, materials, textures), the scripts run in order (overlay scripts
// with addToOverlays), each target scene is primed, the demo's loading scene
// is deleted if a script made it, and every scene is checked for a camera.
// When the engine refuses something, the tables are reset again and the
// last good scripts (the compiled bytes of the last load that succeeded) run
// once more, so their scenes play on; resources they read are read again,
// so a resource broken on disk since breaks them as well (the window then
// shows the error over black until the next good save).
//
// Main thread only, with the main GL context current; no script may be
// running on another thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tsbc {
struct SyncTable;
}

// What the play mode's engine shell raises in place of ending the program.
struct ContentError {
    std::string text;
};

// Installs the engine shell of the play mode (window size and clock as the
// demo's shell has them; FatalError raises ContentError).
void InstallPlayShell();

struct CompiledScript {
    std::string name; // as given on the command line, for reports
    std::vector<uint8_t> bytes;
    bool overlay = false;
};

// Reads (and compiles, with `syncTable` for its Sync lines, nullptr for
// none) one script file. False with the errors in `error`, one a line.
bool ReadPlayScript(const std::string& path, const std::string& name, const tsbc::SyncTable* syncTable,
                    CompiledScript* out, std::string* error);

class PlayLoader {
public:
    // `paths`: the scripts' files (absolute); `names`: as the user gave them;
    // `syncPath` and `syncName` the same of the sync table (empty: none).
    PlayLoader(std::vector<std::string> paths, std::vector<std::string> names, std::string syncPath = {},
               std::string syncName = {});

    // Loads as described above. True when the new scripts play; false with
    // the error in `error` (the last good ones then play, if there are any).
    bool Load(std::string* error);
    // True once a load succeeded.
    bool HasGoodScripts() const { return !lastGood_.empty(); }
    // Loads done in all, and of them those that failed.
    int32_t Loads() const { return loads_; }
    int32_t Failures() const { return failures_; }

private:
    std::vector<std::string> paths_;
    std::vector<std::string> names_;
    std::string syncPath_;
    std::string syncName_;
    std::vector<CompiledScript> lastGood_;
    int32_t loads_ = 0;
    int32_t failures_ = 0;
};

// Empties the engine's tables: scenes, meshes, materials, textures.
void ResetEngineTables();
