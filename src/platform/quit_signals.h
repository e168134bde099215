// quit_signals.h: SIGINT and SIGTERM as a quit request.
//
// After InstallQuitSignals, either signal only raises a flag (all a signal
// handler may safely do); the message queue turns the raised flag into a
// quit message (window_messages.h), so the program ends through its own
// shutdown, in order, as after Escape. A second signal while the first is
// still pending changes nothing.
//
// Threads: install on the main thread before other threads start; the flag
// may be raised on any thread.
#pragma once

void InstallQuitSignals();
// True once per raised flag: reading it lowers it.
bool TakeQuitSignal();
// Whether the flag is raised, leaving it so.
bool QuitSignalPending();
