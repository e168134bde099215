// script_place.h: the script instruction a thread is running, which
// FatalError (engine_shell.h) names after the text of a content error.
//
// The interpreter installs one per running script and moves `offset` along
// as it runs; the place is per thread, so an error on the main thread never
// names the script the loader thread runs.
#pragma once

#include <cstdint>

struct ScriptPlace {
    const char* script = ""; // the name the script was run by
    uint32_t offset = 0;     // the code offset of the instruction
};

// Installs `place` (null: none) for the calling thread; returns the one it
// replaces.
const ScriptPlace* SetScriptPlace(const ScriptPlace* place);
