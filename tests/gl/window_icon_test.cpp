// The render window's icon, read back from the X server.
#include "embedded_images.h"
#include "platform/platform_window.h"
#include "platform/window_icon.h"

#include <gtest/gtest.h>

#include <cstring>

// Last: SDL_syswm.h brings Xlib, whose macros would break the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

TEST(WindowIconTest, TheIconIsTheEmbeddedPicture)
{
    ASSERT_TRUE(InitVideo());
    // The x11 member of the window info read below is filled in only under SDL's X11 driver, so
    // any other driver skips the test.
    if (std::strcmp(VideoDriverName(), "x11") != 0) GTEST_SKIP() << "reads the icon back from X";
    WindowRequest request;
    request.title = "icon test";
    PlatformWindow* window = CreatePlatformWindow(request);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(SetPlatformWindowIcon(window, 4242)) << "no such picture";
    ASSERT_TRUE(SetPlatformWindowIcon(window, kIconProgram));

    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version, so it has to be set before the call.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(reinterpret_cast<SDL_Window*>(window), &info));
    Display* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 4 MiB comes back in one read. A property that is
    // not set still returns Success, with null data, hence the next check.
    ASSERT_EQ(XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                                 False, XA_CARDINAL, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    const EmbeddedImage* icon = FindEmbeddedImage(kIconProgram);
    // Width and height come first, then one value per pixel: a 32 x 32 icon would give 1026.
    ASSERT_EQ(count, 2u + static_cast<unsigned long>(icon->width * icon->height));
    const auto* values = reinterpret_cast<const unsigned long*>(data); // format 32 comes as longs
    EXPECT_EQ(values[0], static_cast<unsigned long>(icon->width));
    EXPECT_EQ(values[1], static_cast<unsigned long>(icon->height));
    // The middle pixel, as ARGB.
    const size_t middle = static_cast<size_t>((icon->height / 2) * icon->width + icon->width / 2);
    // Four bytes a pixel: in a 32 x 32 icon the middle is pixel 528, at byte 2112 here and
    // values[530] there.
    const uint8_t* rgba = icon->rgba + middle * 4;
    // Widened before the shift, since an alpha of 128 or more shifted by 24 would overflow int.
    const unsigned long argb = static_cast<unsigned long>(rgba[3]) << 24 | static_cast<unsigned long>(rgba[0]) << 16 |
                               static_cast<unsigned long>(rgba[1]) << 8 | rgba[2];
    EXPECT_EQ(values[2 + middle] & 0xFFFFFFFFul, argb); // Xlib may sign-extend the 32 bits
    // Xlib allocated the data and values points into it, so it is freed after the last read.
    XFree(data);
    DestroyPlatformWindow(window);
}

} // namespace
