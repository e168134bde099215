// platform.h: the platform layer's chief header and its manual.
//
// The layer stands in for what the demo took from the system: the window
// and its GL contexts, the display's modes, window messages, the multimedia
// timer, the message box, the dialog manager and the closed audio library.
// It runs them on Debian's libraries: SDL2 (window, contexts, events,
// display modes, message box, audio output and the streams' resampling, GL
// entry points), the system OpenGL, FLTK 1.3 (the modal dialog, and the
// message box where SDL cannot show one), Xlib (the dialog's display is
// opened before FLTK would try, since FLTK ends the process when it
// cannot), libopenmpt (modules) and libsndfile (streams). The timer is a
// std::thread of our own. No other module of the program and no tool
// includes SDL or FLTK, and no header included here does:
// fltk_dialog_controls.h (FLTK widgets) and fltk_options.h are the
// dialog's own and stay inside.
//
// What it does not do: change the display's mode or its gamma ramp (the
// shell draws at the chosen size into a render target of its own and
// applies "add contrast" in its final pass: render_target.h); issue GL
// drawing calls (it makes contexts current and swaps); queue input other
// than quit, close, Escape, Space, maximise and redraw, and the navigation
// keys once SetNavigationKeys asks for them (window_messages.h);
// hold the dialog's logic (the setup dialog is the shell's, setup_dialog.h);
// read files (the resource library does). It knows nothing of the engine
// or the shell; it takes the program's embedded pictures (embedded_images.h)
// for icons and the dialog's bitmap, and its music-following stage from
// src/audio_follow.
//
// Lifecycle of its resources, in order:
//   1. Window and contexts (platform_window.h): InitVideo (idempotent; in
//      the demo the setup dialog's mode list starts it, through
//      EnumeratePlatformDisplayModes), CreatePlatformWindow (hidden),
//      SetPlatformWindowIcon (window_icon.h), CreateGlContext (current when
//      made), GlProcAddress for the GL entry points, SetVerticalSync,
//      ShowPlatformWindow, SwapWindow every frame. A second context is made
//      with the first current and shareWithCurrent; the loader thread makes
//      it current (without a surface where the window's cannot be current
//      on two threads), releases it and deletes it (left unused, it is
//      deleted on the main thread). Teardown: MakeCurrent with no context,
//      DeleteGlContext, DestroyPlatformWindow (which leaves fullscreen
//      first); a context goes before its window.
//   2. Message queue (window_messages.h): started with the video (InitVideo)
//      or alone (InitMessageQueue). PeekWindowMessage takes one message
//      without waiting, WaitForWindowMessage waits between frames,
//      PostQuitMessage queues the quit. QuitMessageQueue ends all of SDL;
//      QuitVideo only the video.
//   3. Timer (periodic_timer.h): a PeriodicTimer runs its callback every
//      period from Start until Stop or its destruction.
//   4. Audio channels (audio_library.h): AudioInit opens the device, paused,
//      after AudioFree (so every channel made before goes); AudioSetRate
//      instead sets the rate of channels without a device. AudioStart lets
//      the device run. AudioMusicLoad or AudioStreamCreate makes a channel,
//      AudioChannelPreBuffer decodes its start, AudioChannelFollow ties it
//      to a time source; AudioChannelPlay (which needs the device),
//      AudioChannelPause and AudioChannelResume, or AudioChannelRender
//      without a device; AudioChannelFree. AudioStop holds the device,
//      AudioFree closes it and frees every channel.
//   5. Dialog (modal_dialog.h): RunModalDialog opens the X display itself,
//      gives FLTK its default options (fltk_options.h), sends kInit, runs
//      until the procedure calls EndDialog and returns that result, or -1
//      without a display.
//   6. Message box (message_box.h): ShowErrorBox blocks until dismissed;
//      nothing stays open.
//   7. Quit signals (quit_signals.h): InstallQuitSignals once, before any
//      other thread starts (the demo: before its dialog). From then on
//      SIGINT and SIGTERM raise a flag that PeekWindowMessage hands out as a
//      quit ahead of the queue, that the dialog takes as its cancel button
//      and that ends WaitForWindowMessage. SDL's own handlers are turned off.
//   8. File watch (file_watch.h): a FileWatch is made, given its folders
//      with AddTree and asked with TakeChanges, one non-blocking read a
//      call, on one thread; destroying it closes its descriptor.
//
// Ownership. Windows and contexts are opaque pointers that their creator
// destroys. Channels belong to the layer; a handle only names one (0 never
// does). A module's bytes are copied; a stream's bytes are borrowed and
// must outlive its channel. Decoders (music_decoder.h) go to their caller
// as unique_ptr. The dialog borrows its template and procedure for the
// run; the DialogView it hands the procedure lives as long as the run.
// The quit flag is one for the process. Strings from LastPlatformError,
// VideoDriverName and AudioDriverName are SDL's; copy them to keep them.
//
// Threads.
//   - Main thread: all that is not named below: windows and contexts, the
//     queue, display modes, dialog, message box, the audio calls, the
//     signals' installation, a timer's Start and Stop.
//   - The timer's thread: its callback (the shell's clock tick), which must
//     not Stop the timer.
//   - SDL's audio device thread: mixes the playing channels and calls the
//     AudioTimeSource of a following channel, under the device lock that
//     every audio call taking a handle holds too.
//   - The loader thread: MakeCurrent with the loader's context (on and
//     off), LastPlatformError, and DeleteGlContext of that context.
//   - Any thread: PostQuitMessage; the quit flag is raised in whichever
//     thread takes the signal.
//
// Units. Window and drawable sizes are pixels (a window's requested size
// is its client area); 16 colour bits give a 5-6-5 visual, any other value
// 8 bits a channel; refresh rates are Hz, 0 when the display does not say.
// Timer periods are std::chrono microseconds; waits are milliseconds.
// Audio rates are Hz; audio frames are 16-bit interleaved stereo at the
// output rate; a time source answers in microseconds. A dialog template is
// in dialog units (modal_dialog.h).
//
// Including: this header brings in every public part, for code outside the
// folder that uses several of them; code that needs one part may include
// that header alone. Files inside the folder include only what they use.
#pragma once

// Window, GL contexts and the display.
#include "platform/display_mode_source.h" // the display's modes, read and never changed
#include "platform/platform_window.h"     // the render window, its GL contexts, swap, GL entry points
#include "platform/window_icon.h"         // the window's icon from the embedded pictures

// Messages and quitting.
#include "platform/quit_signals.h"    // SIGINT and SIGTERM as a quit request
#include "platform/window_messages.h" // the few window messages, from SDL's event queue

// Files (play mode's reloads).
#include "platform/file_watch.h" // what changed in a tree of folders, from inotify

// Time.
#include "platform/periodic_timer.h" // a callback every period on a thread of its own (the 5 ms clock)

// Sound.
#include "platform/audio_library.h" // the output device and the music channels it mixes
#include "platform/music_decoder.h" // modules and streams to PCM, for runs that decode without a device

// Dialogs.
#include "platform/message_box.h"  // the modal error box
#include "platform/modal_dialog.h" // a dialog built from a template of controls, in place of the dialog manager
