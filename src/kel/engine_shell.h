// EngineShell: what the engine asks of the program that runs it (the demo's
// shell, a tool or a test): the end of the program on a content error, the
// size of the render window and the timeline clock. The engine never
// includes the shell; the shell installs an EngineShell at start-up, before
// the first script runs.
//
// Engine files that only report content errors include this header, not
// the umbrella kel_base.h.
#pragma once

#include "kel/script_place.h"

#include <cstdint>
#include <string>

class EngineShell {
public:
    virtual ~EngineShell() = default;
    // Tells the user `text` and ends the program with status 1.
    [[noreturn]] virtual void FatalError(const std::string& text) = 0;
    // The render window's current size in pixels.
    virtual int32_t WindowWidth() const = 0;
    virtual int32_t WindowHeight() const = 0;
    // The timeline clock in 5 ms ticks.
    virtual int32_t GetClock() const = 0;
    // Non-zero while the clock runs (not paused): particle emitters emit only
    // then. A shell without a clock of its own reports a running one.
    virtual int32_t IsClockRunning() const { return 1; }
};

// Installs the shell (null: the built-in one, which writes the error to
// standard error and exits with status 1, reports a 640x480 window and a
// clock that runs at 0). The shell must outlive every engine call.
void SetEngineShell(EngineShell* shell);
EngineShell& GetEngineShell();

// The program's one report of a content error: never returns. May be raised
// on the main thread or on the loader thread. The shell receives `text` with
// control bytes, NUL and invalid UTF-8 escaped (message_text.h) and, while
// this thread runs a script instruction, the place after it:
// `TEXT (script "NAME", instruction at offset N)` (script_place.h).
[[noreturn]] void FatalError(const std::string& text);
// As FatalError, for a text that names its script and instruction itself.
[[noreturn]] void FatalErrorWithoutPlace(const std::string& text);
