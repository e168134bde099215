// The render window and its contexts on a real display (Xvfb) or, without
// one, on SDL's offscreen driver.
#include "app/app_settings.h"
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

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        appSettings.hiddenWindow = 0;
    }
    void TearDown() override
    {
        if (appSettings.loaderContext != nullptr) {
            DeleteGlContext(appSettings.loaderContext);
            appSettings.loaderContext = nullptr;
        }
        DestroyRenderWindow();
        appSettings.hiddenWindow = 0;
    }
    static void Open(int32_t width, int32_t height)
    {
        CreateRenderWindow(width, height, 32, 0, "test window", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(appSettings.window, nullptr);
        ASSERT_NE(appSettings.glContext, nullptr);
    }
    static bool OnX11() { return std::strcmp(VideoDriverName(), "x11") == 0; }
};

TEST_F(RenderWindowTest, AWindowedRunDrawsOnExactlyTheRequestedSizeCentred)
{
    Open(640, 480);
    EXPECT_EQ(appSettings.width, 640);
    EXPECT_EQ(appSettings.height, 480);
    EXPECT_EQ(appSettings.fullscreen, 0);
    EXPECT_EQ(appSettings.iconId, kShellIconId);
    EXPECT_EQ(appSettings.windowTitle, "test window");
    EXPECT_EQ(appSettings.dc, appSettings.window);
    EXPECT_EQ(CurrentGlContext(), appSettings.glContext);
    EXPECT_TRUE(IsPlatformWindowShown(appSettings.window));

    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(appSettings.window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    if (OnX11()) {
        // The offscreen driver renders into a single-buffered surface.
        // Asked of the window's own framebuffer: the render target bound
        // for drawing has a single buffer of its own.
        using BindFramebuffer = void (*)(GLenum, GLuint);
        const auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        ASSERT_NE(bind, nullptr);
        bind(0x8D40 /* GL_FRAMEBUFFER */, 0);
        GLboolean doubleBuffered = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        EXPECT_EQ(doubleBuffered, GL_TRUE);
        BindRenderTarget();

        int32_t x = 0;
        int32_t y = 0;
        int32_t screenW = 0;
        int32_t screenH = 0;
        GetWindowPosition(appSettings.window, &x, &y);
        GetDisplaySize(appSettings.window, &screenW, &screenH);
        EXPECT_EQ(x, (screenW - 640) / 2);
        EXPECT_EQ(y, (screenH - 480) / 2);
    }
}

TEST_F(RenderWindowTest, TheFirstPictureIsClearedToBlackWithAClearedDepthBuffer)
{
    Open(64, 48);
    ASSERT_TRUE(HasRenderTarget());
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
    // Read from the render target, which stays bound between frames.
    std::vector<unsigned char> pixels(64 * 48 * 4, 0xAB);
    glReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Fresh buffers hold zero depth; the clear leaves the far plane in them.
    std::vector<float> depth(64 * 48, -1.0f);
    glReadPixels(0, 0, 64, 48, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i] + pixels[i + 1] + pixels[i + 2], 0) << "pixel " << i / 4;
    }
    for (size_t i = 0; i < depth.size(); ++i) ASSERT_EQ(depth[i], 1.0f) << "depth " << i;
}

TEST_F(RenderWindowTest, ATwoWindowRunKeepsOnlyTheNewWindow)
{
    Open(320, 240);
    const uint32_t first = PlatformWindowId(appSettings.window);
    Open(200, 100);
    EXPECT_FALSE(PlatformWindowExists(first));
    EXPECT_TRUE(PlatformWindowExists(PlatformWindowId(appSettings.window)));
    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(appSettings.window, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

TEST_F(RenderWindowTest, TearDownAndDestroyLeaveNoWindowAndNoContext)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "DestroyRenderWindow" : "TearDown");
        Open(320, 240);
        const uint32_t id = PlatformWindowId(appSettings.window);
        if (destroy) {
            DestroyRenderWindow();
        } else {
            TearDown();
        }
        EXPECT_FALSE(PlatformWindowExists(id));
        EXPECT_EQ(appSettings.window, nullptr);
        EXPECT_EQ(appSettings.dc, nullptr);
        EXPECT_EQ(appSettings.glContext, nullptr);
        EXPECT_EQ(CurrentGlContext(), nullptr);
        TearDown(); // nothing left: harmless
    }
}

TEST_F(RenderWindowTest, ToolsKeepTheWindowHidden)
{
    appSettings.hiddenWindow = 1;
    Open(320, 240);
    EXPECT_FALSE(IsPlatformWindowShown(appSettings.window));
    EXPECT_EQ(CurrentGlContext(), appSettings.glContext);
}

TEST_F(RenderWindowTest, TheLoaderContextSharesListsAndTexturesWithTheMainOne)
{
    Open(320, 240);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEnd();
    glEndList();
    ASSERT_TRUE(CreateLoaderContext());
    EXPECT_EQ(CurrentGlContext(), appSettings.glContext) << "the main context is current again";
    ASSERT_NE(appSettings.loaderContext, appSettings.glContext);

    ReleaseCurrentContext();
    EXPECT_EQ(CurrentGlContext(), nullptr);
    ASSERT_TRUE(MakeCurrent(appSettings.dc, appSettings.loaderContext));
    EXPECT_EQ(glIsList(list), GL_TRUE);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    MakeMainContextCurrent();
    EXPECT_EQ(CurrentGlContext(), appSettings.glContext);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    // A name never made in either context is no list in the other.
    EXPECT_EQ(glIsList(list + 100), GL_FALSE);
}

TEST_F(RenderWindowTest, AFullscreenWindowCoversTheDesktopAtItsOwnModeUntilTearDown)
{
    if (!OnX11()) GTEST_SKIP() << "needs a window system";
    Open(64, 64);
    int32_t screenW = 0;
    int32_t screenH = 0;
    GetDisplaySize(appSettings.window, &screenW, &screenH);
    CreateRenderWindow(640, 480, 32, 1, "fullscreen", ShellKeyProc, kShellIconId, 75);
    ASSERT_NE(appSettings.window, nullptr);
    EXPECT_EQ(appSettings.fullscreen, 1);
    EXPECT_EQ(appSettings.refreshRate, 75);
    EXPECT_TRUE(IsFullscreen(appSettings.window));
    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(appSettings.window, &w, &h);
    EXPECT_EQ(w, screenW);
    EXPECT_EQ(h, screenH);
    int32_t nowW = 0;
    int32_t nowH = 0;
    GetDisplaySize(appSettings.window, &nowW, &nowH);
    EXPECT_EQ(nowW, screenW) << "the display's mode is left alone";
    EXPECT_EQ(nowH, screenH);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640) << "the picture keeps the chosen size";
    EXPECT_EQ(viewport[3], 480);
    TearDown();
    EXPECT_EQ(appSettings.window, nullptr);
}

} // namespace
