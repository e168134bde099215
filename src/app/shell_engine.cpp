// The shell's EngineShell and its fatal-error path.
#include "app/shell_engine.h"

#include "app/clock.h"
#include "app/loading.h"
#include "app/render_window.h"
#include "platform/message_box.h"
#include "platform/platform_window.h"

#include "kel/kel_base.h"

#include <cstdio>
#include <cstdlib>

namespace {

ShellOptions shellOptions;

class ShellEngine final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override { ShellFatalError(text); }
    int32_t WindowWidth() const override { return RenderWindowStatus().width; }
    int32_t WindowHeight() const override { return RenderWindowStatus().height; }
    int32_t GetClock() const override { return ::GetClock(); }
    int32_t IsClockRunning() const override { return ::IsClockRunning(); }
};

ShellEngine shellEngine;

} // namespace

void InstallShellEngine(const ShellOptions& options)
{
    shellOptions = options;
    SetEngineShell(&shellEngine);
}

void RestoreDisplay()
{
    LeaveFullscreen(RenderWindowStatus().window);
}

void ShellFatalError(const std::string& text)
{
    // On the loader thread this hands the text over and never returns.
    HandOverFatalError(text);
    // The fullscreen window steps back first, so the box is seen.
    RestoreDisplay();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (shellOptions.messageBox) ShowErrorBox("Error", text.c_str());
    // Status 1: a content error must not look like a successful run.
    std::exit(1);
}
