// A close of the render window through the window system's own path: the
// window manager's WM_DELETE_WINDOW, sent to the real window on the X server.
#include "app/frame_step.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "platform/platform_window.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

// Last: SDL_syswm.h brings Xlib, whose macros would break the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// What a window manager sends when the user clicks the close box.
void SendDeleteWindow(PlatformWindow* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(reinterpret_cast<SDL_Window*>(window), &info));
    Display* display = info.info.x11.display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    ASSERT_NE(XSendEvent(display, info.info.x11.window, False, NoEventMask, &event), 0);
    XFlush(display);
}

TEST(WindowCloseTest, OneCloseOfTheWindowIsOneQuit)
{
    InstallShellEngine(ShellOptions{.messageBox = false});
    ASSERT_TRUE(InitVideo());
    if (std::strcmp(VideoDriverName(), "x11") != 0) GTEST_SKIP() << "sends the close through X";
    KeepRenderWindowHidden(false);
    CreateRenderWindow(64, 48, 32, 0, "close test", ShellKeyProc, kShellIconId, 0);
    ASSERT_NE(RenderWindowStatus().window, nullptr);
    WindowMessage stale;
    while (PeekWindowMessage(&stale)) {
    }

    SendDeleteWindow(RenderWindowStatus().window);
    // Every message the close brings, taken as the frame step takes them,
    // for as long as the X server may take to deliver it and then some.
    int quits = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        quits += PumpOneMessage();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(quits, 1);
    DestroyRenderWindow();
}

} // namespace
