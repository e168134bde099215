/*
 * Builds the play mode's scenes from script files in two stages. Load first reads and compiles
 * everything into a local list, where errors come back as text; only then does it empty the
 * engine's tables and run the scripts, where errors arrive as ContentError. InstallPlayShell has
 * to come before the first Load, since an engine error becomes an exception only through that
 * shell. Scripts that ran to the end are kept in lastGood_, which a refused run falls back on.
 */
#include "app/play_load.h"

#include "app/clock.h"
#include "app/demo_scripts.h"
#include "app/play_options.h"
#include "app/prime_scene.h"
#include "app/render_window.h"
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "sync_lines.h"
#include "tsbc.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

namespace {

class PlayShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override { throw ContentError{text}; }
    int32_t WindowWidth() const override { return RenderWindowStatus().width; }
    int32_t WindowHeight() const override { return RenderWindowStatus().height; }
    // The leading :: reaches the clock's own function; without it the member would call itself
    // without end.
    int32_t GetClock() const override { return ::GetClock(); }
    int32_t IsClockRunning() const override { return ::IsClockRunning(); }
};

PlayShell playShell;

// The bytes of the file at `path`; false with the reason, naming `name`.
bool ReadWholeFile(const std::string& path, const std::string& name, std::vector<uint8_t>* bytes, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        *error = name + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so an empty file succeeds with no bytes.
    if (file.bad()) {
        *error = name + ": cannot be read";
        return false;
    }
    return true;
}

// A scene the timeline may pick must have a camera; the frame step would
// refuse it later, at its first frame.
void CheckCameras()
{
    for (Scene* head : {mainScenes, overlayScenes}) {
        for (const Scene* s = head; s != nullptr; s = s->next) {
            if (s->camera == nullptr) throw ContentError{"no camera in scene: \"" + s->name + "\""};
        }
    }
}

void RunAll(const std::vector<CompiledScript>& scripts)
{
    for (const CompiledScript& script : scripts) {
        // Set before each script, since main and overlay scripts may come in any order. A throw in
        // the loop skips the reset below, but the next run sets the flag again before its first
        // script.
        addToOverlays = script.overlay ? 1 : 0;
        RunScriptBytes(script.name.c_str(), script.bytes.data(), static_cast<uint32_t>(script.bytes.size()));
        PrimeTargetScene();
    }
    addToOverlays = 0;
    // The demo's loading scene plays only while the demo loads.
    DeleteScene(kLoadingSceneName);
    // Comes after the deletion, so the loading scene is not checked, and inside RunAll, so a
    // missing camera fails the load like any engine error.
    CheckCameras();
}

} // namespace

void InstallPlayShell()
{
    SetEngineShell(&playShell);
}

void ResetEngineTables()
{
    ResetScenes();
    ResetMeshes();
    ResetMaterials();
    ResetTextures();
}

bool ReadPlayScript(const std::string& path, const std::string& name, const tsbc::SyncTable* syncTable,
                    CompiledScript* out, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, name, &bytes, error)) return false;
    out->name = name;
    out->overlay = IsOverlayScript(name);
    if (!IsScriptText(name)) {
        out->bytes = std::move(bytes);
        return true;
    }
    // The view only borrows `bytes`, which must stay in place until Compile returns.
    tsbc::CompileResult compiled =
        tsbc::Compile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name, syncTable);
    if (!compiled.Ok()) {
        error->clear();
        // The line break goes in front of each error but the first, so the text has none at its
        // end.
        for (const std::string& line : compiled.errors) *error += (error->empty() ? "" : "\n") + line;
        return false;
    }
    out->bytes = std::move(compiled.bytes);
    return true;
}

PlayLoader::PlayLoader(std::vector<std::string> paths, std::vector<std::string> names, std::string syncPath,
                       std::string syncName)
    : paths_(std::move(paths))
    , names_(std::move(names))
    , syncPath_(std::move(syncPath))
    , syncName_(std::move(syncName))
{
}

bool PlayLoader::Load(std::string* error)
{
    ++loads_;
    std::optional<tsbc::SyncTable> syncTable;
    if (!syncPath_.empty()) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(syncPath_, syncName_, &bytes, error)) {
            ++failures_;
            return false;
        }
        tsbc::SyncTableResult read =
            tsbc::ReadSyncTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), syncName_);
        if (!read.Ok()) {
            ++failures_;
            *error = read.error;
            return false;
        }
        syncTable = std::move(read.table);
    }
    // Filled by index and local to this call: a script that cannot be read or compiled returns
    // from the loop before any table is touched.
    std::vector<CompiledScript> scripts(paths_.size());
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (!ReadPlayScript(paths_[i], names_[i], syncTable ? &*syncTable : nullptr, &scripts[i], error)) {
            ++failures_;
            return false;
        }
    }
    try {
        ResetEngineTables();
        RunAll(scripts);
        // Moved only once RunAll has returned, so lastGood_ never holds a set the engine refused.
        lastGood_ = std::move(scripts);
        return true;
    } catch (const ContentError& refused) {
        ++failures_;
        *error = refused.text;
    }
    // The refused run may have stopped halfway, so what it built is cleared before the old scripts
    // run. With no earlier good load the tables stay empty.
    ResetEngineTables();
    if (lastGood_.empty()) return false;
    try {
        RunAll(lastGood_);
    } catch (const ContentError& again) {
        ResetEngineTables();
        *error += "\n(the last good scenes cannot be built again: " + again.text + ")";
    }
    // Still false when the old scenes were rebuilt: the result speaks of the new scripts, and
    // `error` keeps the reason they were refused.
    return false;
}
