// startup.h: the demo's whole life, from the setup dialog to the last frame.
//
// RunDemo runs, in order on the main thread: the setup dialog (quit there
// ends at once, nothing started); the archive (archive_location.h); the
// 5 ms clock timer; the render window "YAT' tolvex" at the chosen mode with
// its main context and render target, and the loader's second context
// sharing lists and textures with it; the audio output (also with audio
// off, at rate 0); the loading script, whose looping scene the clock starts
// to show; contrast in the final pass when "add contrast" was chosen; the
// content scripts, on the loader thread or inline; the loading scene's
// deletion. Unless the user quit during threaded loading, the timeline then
// plays from clock 0 with the music (when audio is on) until the user
// quits. Shutdown undoes it all: contrast off, audio stopped, timer
// stopped, contexts and window destroyed. The display's mode and gamma are
// never changed, so a killed demo leaves the desktop as it was.
//
// Without a display server, or with one that cannot be reached, it says so
// in one line and returns 1. A window
// or GL context that cannot be made is fatal (a program that runs on
// invisibly could not be quit). Content errors end the program through
// FatalError with status 1; a quit (Escape, the close box, SIGINT,
// SIGTERM, in the setup dialog as later) returns 0.
#pragma once

int RunDemo();
