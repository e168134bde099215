#include "app/play_load.h"

#include "app/clock.h"
#include "app/demo_scripts.h"
#include "app/play_options.h"
#include "app/prime_scene.h"
#include "app/render_window.h"
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "tsbc.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

class PlayShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override { throw ContentError{text}; }
    int32_t WindowWidth() const override { return RenderWindowStatus().width; }
    int32_t WindowHeight() const override { return RenderWindowStatus().height; }
    int32_t GetClock() const override { return ::GetClock(); }
    int32_t IsClockRunning() const override { return ::IsClockRunning(); }
};

PlayShell playShell;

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
        addToOverlays = script.overlay ? 1 : 0;
        RunScriptBytes(script.name.c_str(), script.bytes.data(), static_cast<uint32_t>(script.bytes.size()));
        PrimeTargetScene();
    }
    addToOverlays = 0;
    // The demo's loading scene plays only while the demo loads.
    DeleteScene(kLoadingSceneName);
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

bool ReadPlayScript(const std::string& path, const std::string& name, CompiledScript* out, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        *error = name + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        *error = name + ": cannot be read";
        return false;
    }
    out->name = name;
    out->overlay = IsOverlayScript(name);
    if (!IsScriptText(name)) {
        out->bytes = std::move(bytes);
        return true;
    }
    tsbc::CompileResult compiled =
        tsbc::Compile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
    if (!compiled.Ok()) {
        error->clear();
        for (const std::string& line : compiled.errors) *error += (error->empty() ? "" : "\n") + line;
        return false;
    }
    out->bytes = std::move(compiled.bytes);
    return true;
}

PlayLoader::PlayLoader(std::vector<std::string> paths, std::vector<std::string> names)
    : paths_(std::move(paths))
    , names_(std::move(names))
{
}

bool PlayLoader::Load(std::string* error)
{
    ++loads_;
    std::vector<CompiledScript> scripts(paths_.size());
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (!ReadPlayScript(paths_[i], names_[i], &scripts[i], error)) {
            ++failures_;
            return false;
        }
    }
    try {
        ResetEngineTables();
        RunAll(scripts);
        lastGood_ = std::move(scripts);
        return true;
    } catch (const ContentError& refused) {
        ++failures_;
        *error = refused.text;
    }
    ResetEngineTables();
    if (lastGood_.empty()) return false;
    try {
        RunAll(lastGood_);
    } catch (const ContentError& again) {
        ResetEngineTables();
        *error += "\n(the last good scenes cannot be built again: " + again.text + ")";
    }
    return false;
}
