// play_mode.h: `tolvex --play`, the maker's loop.
//
// The same shell, frame step and engine as the demo, without the setup
// dialog and the loading phase: a window of the picture's size (or
// fullscreen) titled "tolvex: SCRIPT", the scripts loaded (play_load.h),
// the timeline from --from with the music, if one is named, from the same
// place. Resources are read as loose files from --dir (the working folder
// while it plays; nothing there is ever written) and from --archive. With
// --watch a save under --dir or in a script's folder reloads the scripts
// (play_watch.h) with the clock left where it stands: each scene at the
// clock gets one update at that tick, so its controllers stand where they
// stood, while what depends on the past (an emitter's particles) starts
// over from there. Keys: Space, the seek keys (play_keys.h), F1 (the
// overlay, play_overlay.h), Escape. At the end of the timeline the picture
// holds, or with --loop the timeline starts again from --from.
//
// Every content error is reported on standard error and in the window and
// survived; Escape, the close box, SIGINT and SIGTERM end the program with
// status 0. A bad command line gives status 2; no display, no window or an
// archive that cannot be opened, 1.
#pragma once

// argv[1] is "--play".
int RunPlayMode(int argc, const char* const* argv);
