// kel_base.h: the engine's chief header.
//
// Brings in every subsystem of the engine and declares the small interface
// through which the engine reaches whoever runs it (the demo's shell, a tool
// or a test): the end of the program on a content error, the size of the
// render window and the timeline clock. The engine never includes the shell;
// the shell installs an EngineShell at start-up.
#pragma once

#include "animation/animation.h"
#include "geometry/flat_mirror_mesh.h"
#include "geometry/mesh_table.h"
#include "lists/name_list.h"
#include "lists/ptr_list.h"
#include "lists/render_list.h"
#include "lists/value_list.h"
#include "materials/material_table.h"
#include "materials/texture_binding.h"
#include "math/kel_math.h"
#include "math/standard_random.h"
#include "objects/camera.h"
#include "objects/light.h"
#include "objects/particle_emitter.h"
#include "objects/scene_object.h"
#include "scene/scene.h"
#include "scene/scene_globals.h"
#include "script_place.h"

#include <cstdint>
#include <string>

// What the engine asks of the program that runs it.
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

// The program's one report of a content error: never returns. The shell
// receives `text` with control bytes, NUL and invalid UTF-8 escaped
// (message_text.h) and, while this thread runs a script instruction, the
// place after it: `TEXT (script "NAME", instruction at offset N)`.
[[noreturn]] void FatalError(const std::string& text);
// As FatalError, for a text that names its script and instruction itself.
[[noreturn]] void FatalErrorWithoutPlace(const std::string& text);
