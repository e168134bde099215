// The render window and its contexts on a real display (Xvfb) or, without
// one, on SDL's offscreen driver.
#include "app/frame_step.h"
#include "app/render_target.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "platform/platform_window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Opens real windows through CreateRenderWindow and compares what RenderWindowStatus records with
// what the platform and GL report. The window, its contexts and the hidden switch outlive a single
// test, so SetUp and TearDown bring them back to a known state around each one. Tests open their
// windows through Open, which checks that a window and a context exist before anything is asked of
// them. Screen position, double buffering and fullscreen are checked only under the x11 driver.
class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        // The hidden switch is kept apart from the window. One test turns it on, and a test that
        // expects a shown window would fail if it stayed on.
        KeepRenderWindowHidden(false);
    }
    void TearDown() override
    {
        // The loader's context goes first, while the window is still there. Some tests also call
        // this method in their bodies, so it has to accept a window and a loader context that are
        // already gone.
        DeleteLoaderContext();
        DestroyRenderWindow();
        KeepRenderWindowHidden(false);
    }
    static void Open(int32_t width, int32_t height)
    {
        // The 0 after the 32 asks for a window rather than fullscreen, and the last 0 is the
        // refresh rate; the fullscreen test passes 1 and 75 in these places.
        CreateRenderWindow(width, height, 32, 0, "test window", ShellKeyProc, kShellIconId, 0);
        // A failed ASSERT returns from this helper alone, so the calling test still runs its next
        // lines.
        ASSERT_NE(RenderWindowStatus().window, nullptr);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
    }
    static bool OnX11() { return std::strcmp(VideoDriverName(), "x11") == 0; }
};

TEST_F(RenderWindowTest, AWindowedRunDrawsOnExactlyTheRequestedSizeCentred)
{
    Open(640, 480);
    EXPECT_EQ(RenderWindowStatus().width, 640);
    EXPECT_EQ(RenderWindowStatus().height, 480);
    EXPECT_EQ(RenderWindowStatus().fullscreen, 0);
    EXPECT_EQ(RenderWindowStatus().iconId, kShellIconId);
    EXPECT_EQ(RenderWindowStatus().windowTitle, "test window");
    // The dc field holds the window handle itself, which is what the loader test hands to
    // MakeCurrent.
    EXPECT_EQ(RenderWindowStatus().dc, RenderWindowStatus().window);
    EXPECT_EQ(CurrentGlContext(), RenderWindowStatus().glContext);
    EXPECT_TRUE(IsPlatformWindowShown(RenderWindowStatus().window));

    int32_t w = 0;
    int32_t h = 0;
    // Size and viewport are asked of the platform and of GL, so a status that merely repeats the
    // request is not enough to pass.
    GetDrawableSize(RenderWindowStatus().window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // A lower bound, because a driver may grant more depth bits than were asked for.
    EXPECT_GE(depthBits, 24);
    if (OnX11()) {
        // The offscreen driver renders into a single-buffered surface.
        // Asked of the window's own framebuffer: the render target bound
        // for drawing has a single buffer of its own.
        using BindFramebuffer = void (*)(GLenum, GLuint);
        // SDL looks the function up by name at run time, which needs the GL context that Open has
        // made.
        const auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        ASSERT_NE(bind, nullptr);
        bind(0x8D40 /* GL_FRAMEBUFFER */, 0);
        GLboolean doubleBuffered = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        EXPECT_EQ(doubleBuffered, GL_TRUE);
        // Undoes the binding of framebuffer 0 above, so the render target is bound again as Open
        // left it.
        BindRenderTarget();

        int32_t x = 0;
        int32_t y = 0;
        int32_t screenW = 0;
        int32_t screenH = 0;
        GetWindowPosition(RenderWindowStatus().window, &x, &y);
        GetDisplaySize(RenderWindowStatus().window, &screenW, &screenH);
        // On a 1280 by 1024 screen, for example, this expects x = (1280 - 640) / 2 = 320 and y =
        // (1024 - 480) / 2 = 272.
        EXPECT_EQ(x, (screenW - 640) / 2);
        EXPECT_EQ(y, (screenH - 480) / 2);
    }
}

TEST_F(RenderWindowTest, TheFirstPictureIsClearedToBlackWithAClearedDepthBuffer)
{
    Open(64, 48);
    ASSERT_TRUE(HasRenderTarget());
    // Filled with ones so that a query that writes nothing fails the sum below.
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
    // Read from the render target, which stays bound between frames.
    std::vector<unsigned char> pixels(64 * 48 * 4, 0xAB);
    // The 0xAB fill makes a read that writes nothing fail. A row is 64 * 4 = 256 bytes, a multiple
    // of GL's default pack alignment of 4, so the rows lie without gaps.
    glReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Fresh buffers hold zero depth; the clear leaves the far plane in them.
    std::vector<float> depth(64 * 48, -1.0f);
    // The -1 fill lies outside the depth range of 0 to 1, so an untouched element cannot pass for
    // a cleared one.
    glReadPixels(0, 0, 64, 48, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Steps over whole RGBA pixels and sums the three colours; alpha is left unchecked.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i] + pixels[i + 1] + pixels[i + 2], 0) << "pixel " << i / 4;
    }
    for (size_t i = 0; i < depth.size(); ++i) ASSERT_EQ(depth[i], 1.0f) << "depth " << i;
}

TEST_F(RenderWindowTest, ATwoWindowRunKeepsOnlyTheNewWindow)
{
    Open(320, 240);
    // The id is taken now because the status will describe the second window after the next Open.
    const uint32_t first = PlatformWindowId(RenderWindowStatus().window);
    // Nothing is destroyed in between, so CreateRenderWindow itself has to get rid of the first
    // window.
    Open(200, 100);
    EXPECT_FALSE(PlatformWindowExists(first));
    EXPECT_TRUE(PlatformWindowExists(PlatformWindowId(RenderWindowStatus().window)));
    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(RenderWindowStatus().window, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

TEST_F(RenderWindowTest, TearDownAndDestroyLeaveNoWindowAndNoContext)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "DestroyRenderWindow" : "TearDown");
        Open(320, 240);
        const uint32_t id = PlatformWindowId(RenderWindowStatus().window);
        if (destroy) {
            DestroyRenderWindow();
        } else {
            TearDown();
        }
        EXPECT_FALSE(PlatformWindowExists(id));
        EXPECT_EQ(RenderWindowStatus().window, nullptr);
        EXPECT_EQ(RenderWindowStatus().dc, nullptr);
        EXPECT_EQ(RenderWindowStatus().glContext, nullptr);
        // The context must also stop being current, not just vanish from the status.
        EXPECT_EQ(CurrentGlContext(), nullptr);
        TearDown(); // nothing left: harmless
    }
}

TEST_F(RenderWindowTest, ToolsKeepTheWindowHidden)
{
    // Has to come before Open, since SetUp has just switched hiding off.
    KeepRenderWindowHidden(true);
    Open(320, 240);
    EXPECT_FALSE(IsPlatformWindowShown(RenderWindowStatus().window));
    EXPECT_EQ(CurrentGlContext(), RenderWindowStatus().glContext);
}

TEST_F(RenderWindowTest, TheLoaderContextSharesListsAndTexturesWithTheMainOne)
{
    Open(320, 240);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    // Under GL_COMPILE the glEnd is recorded and not run. The list is never called, so the missing
    // glBegin raises no error.
    glEnd();
    glEndList();
    ASSERT_TRUE(CreateLoaderContext());
    EXPECT_EQ(CurrentGlContext(), RenderWindowStatus().glContext) << "the main context is current again";
    // With one and the same context the sharing checks below would prove nothing.
    ASSERT_NE(RenderWindowStatus().loaderContext, RenderWindowStatus().glContext);

    ReleaseCurrentContext();
    EXPECT_EQ(CurrentGlContext(), nullptr);
    ASSERT_TRUE(MakeCurrent(RenderWindowStatus().dc, RenderWindowStatus().loaderContext));
    EXPECT_EQ(glIsList(list), GL_TRUE);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; glIsTexture answers true once the name has been bound.
    glBindTexture(GL_TEXTURE_2D, texture);
    // The list went from the main context to the loader's; the texture now tests sharing the other
    // way.
    MakeMainContextCurrent();
    EXPECT_EQ(CurrentGlContext(), RenderWindowStatus().glContext);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    // A name never made in either context is no list in the other.
    EXPECT_EQ(glIsList(list + 100), GL_FALSE);
}

TEST_F(RenderWindowTest, DeletingTheLoaderContextLeavesTheMainOneWorking)
{
    Open(320, 240);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(CreateLoaderContext());
    DeleteLoaderContext();
    EXPECT_EQ(RenderWindowStatus().loaderContext, nullptr);
    DeleteLoaderContext(); // nothing left to delete: harmless
    EXPECT_EQ(CurrentGlContext(), RenderWindowStatus().glContext);
    EXPECT_EQ(glIsList(list), GL_TRUE) << "the shared lists outlive the loader's context";
    ASSERT_TRUE(CreateLoaderContext()) << "a second load can have a context again";
    EXPECT_NE(RenderWindowStatus().loaderContext, nullptr);
}

TEST_F(RenderWindowTest, AFullscreenWindowCoversTheDesktopAtItsOwnModeUntilTearDown)
{
    if (!OnX11()) GTEST_SKIP() << "needs a window system";
    // A window is opened first because GetDisplaySize needs one; the fullscreen window then
    // replaces it.
    Open(64, 64);
    int32_t screenW = 0;
    int32_t screenH = 0;
    GetDisplaySize(RenderWindowStatus().window, &screenW, &screenH);
    CreateRenderWindow(640, 480, 32, 1, "fullscreen", ShellKeyProc, kShellIconId, 75);
    ASSERT_NE(RenderWindowStatus().window, nullptr);
    EXPECT_EQ(RenderWindowStatus().fullscreen, 1);
    EXPECT_EQ(RenderWindowStatus().refreshRate, 75);
    EXPECT_TRUE(IsFullscreen(RenderWindowStatus().window));
    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(RenderWindowStatus().window, &w, &h);
    // The drawable covers the whole screen while the viewport below stays at 640 by 480, so the
    // two sizes must not be taken for each other.
    EXPECT_EQ(w, screenW);
    EXPECT_EQ(h, screenH);
    int32_t nowW = 0;
    int32_t nowH = 0;
    GetDisplaySize(RenderWindowStatus().window, &nowW, &nowH);
    EXPECT_EQ(nowW, screenW) << "the display's mode is left alone";
    EXPECT_EQ(nowH, screenH);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640) << "the picture keeps the chosen size";
    EXPECT_EQ(viewport[3], 480);
    TearDown();
    EXPECT_EQ(RenderWindowStatus().window, nullptr);
}

} // namespace
