// shell_engine.h: the shell's side of the engine interface (kel_base.h), and
// the program's end on a fatal error.
//
// InstallShellEngine puts the shell behind the engine's FatalError, window
// size and clock: the window size is the render window's picture size
// (RenderWindowStatus' width and height, render_window.h), the clock is
// GetClock. Every fatal condition of the program, in the engine or
// in the shell, ends in ShellFatalError.
//
// Threads: FatalError may be raised on the main or the loader thread.
#pragma once

#include <string>

struct ShellOptions {
    // Show the message box. Tools that run without a user (and may run
    // without a display) only write to standard error.
    bool messageBox = true;
};

// Installs the shell as the engine's EngineShell (kept until process exit).
void InstallShellEngine(const ShellOptions& options);

// Shows the text in a message box titled "Error" (when enabled), writes it
// to standard error, takes a fullscreen window off the desktop and ends the
// process with status 1; registered exit handlers run.
[[noreturn]] void ShellFatalError(const std::string& text);

// Takes a fullscreen render window off the desktop (the display's mode and
// gamma are never changed, so nothing else needs restoring).
void RestoreDisplay();
