// window_messages.h: the few window messages the shell handles, taken from
// SDL's event queue.
//
// The render window's procedures see quit, close, key down (Escape and
// Space only, unless the navigation keys are on), maximise and redraw (the
// window system lost or resized the window's picture); every other event is
// dropped from the queue without becoming a message. A close of the window
// is one close message and nothing more (SDL's own quit after the last
// window's close is turned off): the window procedure makes it the one quit.
// A posted quit is a quit message in the same queue, so it is retrieved
// after the messages already waiting. A SIGINT or SIGTERM caught by
// quit_signals.h is a quit message ahead of the queue.
//
// Threads: the queue belongs to the main thread; PostQuitMessage may be
// called from any thread.
#pragma once

#include <cstdint>

struct PlatformWindow;

enum class MessageKind : int32_t {
    kQuit,     // the end of the message loop was asked for
    kClose,    // the user closed the window
    kKeyDown,  // `key` holds the key code
    kMaximize, // the user asked to maximise the window
    kRedraw,   // the window's picture was exposed or resized: draw it again
};

// Key codes of kKeyDown (the character codes of the keys).
inline constexpr int32_t kKeyEscape = 27;
inline constexpr int32_t kKeySpace = 32;
// The navigation keys (the Windows virtual-key codes), queued only while
// SetNavigationKeys is on.
inline constexpr int32_t kKeyPageUp = 0x21;
inline constexpr int32_t kKeyPageDown = 0x22;
inline constexpr int32_t kKeyHome = 0x24;
inline constexpr int32_t kKeyLeft = 0x25;
inline constexpr int32_t kKeyRight = 0x27;
inline constexpr int32_t kKeyF1 = 0x70;

struct WindowMessage {
    MessageKind kind = MessageKind::kQuit;
    int32_t key = 0;
    bool shift = false; // a Shift key was held (navigation keys only)
};

// A window procedure: handles `message` for `window`, returns its result.
using WindowProc = int32_t (*)(PlatformWindow* window, const WindowMessage& message);

// Starts the event queue (also started by InitVideo). False on failure.
bool InitMessageQueue();
// Stops the event queue and with it everything SDL started (video too).
void QuitMessageQueue();
// Takes the next message from the queue, skipping events that are no
// message, without waiting; false when none is there.
bool PeekWindowMessage(WindowMessage* message);
// Queues a quit message (its exit code is always 0).
void PostQuitMessage();
// Whether the navigation keys above become key-down messages (off at start;
// the play mode turns them on). Main thread.
void SetNavigationKeys(bool on);
// Waits until an event is in the queue (it stays there) or `timeoutMs`
// have passed, without spinning; true when one is there. A caught quit
// signal counts as one.
bool WaitForWindowMessage(int32_t timeoutMs);
