// The render target and the final pass on a real window: the picture
// copied 1:1, fitted with black bars, through the contrast curve; and the
// switch of a windowed run to fullscreen.
#include "app/contrast_curve.h"
#include "app/frame_step.h"
#include "app/render_target.h"
#include "app/render_window.h"
#include "app/shell_engine.h"
#include "kel/geometry/indexed_mesh.h"
#include "kel/kel_base.h"
#include "platform/platform_window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<int, 3>;

class FinalPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        // Shown: the pixels of a hidden window's own framebuffer are undefined.
        KeepRenderWindowHidden(false);
        CreateRenderWindow(64, 48, 32, 0, "final pass", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
        ASSERT_TRUE(HasRenderTarget());
        bind_ = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        ASSERT_NE(bind_, nullptr);
    }
    void TearDown() override
    {
        HoldFullscreenSwitch(false);
        ResetScenes();
        DestroyRenderWindow();
    }
    // Fills the picture with one colour.
    static void Fill(int r, int g, int b)
    {
        glClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                     1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The window's back buffer at (x, y), after the final pass.
    Pixel Window(int x, int y) const
    {
        bind_(0x8D40 /* GL_FRAMEBUFFER */, 0);
        glReadBuffer(GL_BACK);
        unsigned char rgb[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        BindRenderTarget();
        return {rgb[0], rgb[1], rgb[2]};
    }

    using BindFramebuffer = void (*)(GLenum, GLuint);
    BindFramebuffer bind_ = nullptr;
};

TEST_F(FinalPassTest, APictureOfTheWindowsSizeIsCopiedUnchanged)
{
    Fill(128, 64, 200);
    DrawFinalPass(64, 48);
    for (const auto& at : {std::array<int, 2>{0, 0}, {63, 47}, {32, 24}}) {
        EXPECT_EQ(Window(at[0], at[1]), (Pixel{128, 64, 200})) << at[0] << "," << at[1];
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FinalPassTest, ANarrowerPictureIsCentredBetweenBlackBars)
{
    // A picture of 32 x 48 in the 64 x 48 window: 16 black columns each side.
    ASSERT_TRUE(CreateRenderTarget(32, 48));
    Fill(255, 255, 255);
    DrawFinalPass(64, 48);
    EXPECT_EQ(Window(0, 24), (Pixel{0, 0, 0}));
    EXPECT_EQ(Window(15, 24), (Pixel{0, 0, 0}));
    EXPECT_EQ(Window(16, 24), (Pixel{255, 255, 255}));
    EXPECT_EQ(Window(47, 24), (Pixel{255, 255, 255}));
    EXPECT_EQ(Window(48, 24), (Pixel{0, 0, 0}));
    EXPECT_EQ(Window(63, 24), (Pixel{0, 0, 0}));
}

TEST_F(FinalPassTest, BarsAreBlackOverAnOldPictureWithTheEnginesScissorOn)
{
    // Pictures narrower and flatter than the 64 x 48 window, copied as they
    // are and through the contrast curve; the window still holds an earlier
    // grey frame and the engine left a small scissor box on, which neither
    // the bars nor the picture may obey.
    struct Case {
        int width, height;
        bool contrast;
        std::array<int, 2> inBar, inPicture;
    };
    const ContrastCurve curve = BuildContrastCurve();
    for (const Case& c : {Case{32, 48, false, {15, 24}, {16, 24}}, Case{32, 48, true, {48, 0}, {47, 47}},
                          Case{64, 24, false, {32, 11}, {0, 12}}, Case{64, 24, true, {63, 36}, {63, 35}}}) {
        ASSERT_TRUE(CreateRenderTarget(c.width, c.height));
        ASSERT_TRUE(SetPictureContrast(c.contrast));
        bind_(0x8D40 /* GL_FRAMEBUFFER */, 0);
        Fill(90, 90, 90);
        BindRenderTarget();
        Fill(255, 128, 0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(30, 20, 4, 4);
        DrawFinalPass(64, 48);
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glDisable(GL_SCISSOR_TEST);
        const Pixel shown = c.contrast ? Pixel{curve[255], curve[128], curve[0]} : Pixel{255, 128, 0};
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) +
                               (c.contrast ? " contrast" : "");
        EXPECT_EQ(Window(c.inBar[0], c.inBar[1]), (Pixel{0, 0, 0})) << at;
        EXPECT_EQ(Window(c.inPicture[0], c.inPicture[1]), shown) << at;
        // The corners: black wherever the picture is not.
        for (const auto& corner : {std::array<int, 2>{0, 0}, {63, 47}}) {
            EXPECT_EQ(Window(corner[0], corner[1]), (Pixel{0, 0, 0})) << at << " " << corner[0] << "," << corner[1];
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FinalPassTest, ContrastMapsEveryChannelThroughTheCurveAndOffLeavesItAlone)
{
    ASSERT_TRUE(SetPictureContrast(true));
    EXPECT_TRUE(PictureContrast());
    const ContrastCurve curve = BuildContrastCurve();
    for (const Pixel& p : {Pixel{128, 64, 204}, Pixel{0, 228, 255}, Pixel{10, 100, 230}}) {
        Fill(p[0], p[1], p[2]);
        DrawFinalPass(64, 48);
        const Pixel want{curve[static_cast<size_t>(p[0])], curve[static_cast<size_t>(p[1])],
                         curve[static_cast<size_t>(p[2])]};
        EXPECT_EQ(Window(5, 5), want) << p[0] << "," << p[1] << "," << p[2];
        EXPECT_EQ(Window(60, 40), want);
    }
    // The picture itself keeps its colours; the curve is only shown.
    std::vector<uint8_t> rgb(64 * 48 * 3);
    ReadPicturePixels(64, 48, rgb.data());
    EXPECT_EQ((Pixel{rgb[0], rgb[1], rgb[2]}), (Pixel{10, 100, 230}));

    SetPictureContrast(false);
    DrawFinalPass(64, 48);
    EXPECT_EQ(Window(5, 5), (Pixel{10, 100, 230}));
}

TEST_F(FinalPassTest, TheFinalPassLeavesTheEnginesGlStateAsItWas)
{
    ASSERT_TRUE(SetPictureContrast(true));
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glViewport(1, 2, 30, 20);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    DrawFinalPass(64, 48);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[2], 30);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    // Drawing goes on into the picture.
    Fill(1, 2, 3);
    std::vector<uint8_t> rgb(64 * 48 * 3);
    ReadPicturePixels(64, 48, rgb.data());
    EXPECT_EQ((Pixel{rgb[0], rgb[1], rgb[2]}), (Pixel{1, 2, 3}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FinalPassTest, MaximisingAWindowedRunMakesItFullscreenAtThePicturesSize)
{
    if (std::strcmp(VideoDriverName(), "x11") != 0) GTEST_SKIP() << "needs a window system";
    // A scene with a mesh whose display list the new context must get again.
    Scene* scene = CreateScene("shown");
    scene->end = 1000;
    scene->AddObject(kObjectTypeCamera, "cam");
    const int32_t mesh = CreateMesh(1, "m");
    GetMesh(mesh).Command(kMeshCommandCompileList, nullptr);
    ASSERT_TRUE(static_cast<IndexedMesh&>(GetMesh(mesh)).geometry.hasList);
    currentScene = scene;
    const uint32_t before = PlatformWindowId(RenderWindowStatus().window);

    // Held (as during threaded loading): remembered, not carried out.
    HoldFullscreenSwitch(true);
    RenderWindowProc(RenderWindowStatus().window, {MessageKind::kMaximize, 0});
    EXPECT_EQ(RenderWindowStatus().fullscreen, 0);
    HoldFullscreenSwitch(false);

    EXPECT_EQ(RenderWindowStatus().fullscreen, 1);
    EXPECT_EQ(RenderWindowStatus().refreshRate, 0);
    EXPECT_FALSE(PlatformWindowExists(before)) << "window and context are made anew";
    ASSERT_NE(RenderWindowStatus().glContext, nullptr);
    EXPECT_TRUE(IsFullscreen(RenderWindowStatus().window));
    EXPECT_TRUE(HasRenderTarget());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64) << "the picture keeps the chosen size";
    EXPECT_EQ(viewport[3], 48);
    EXPECT_EQ(currentScene, scene);
    EXPECT_EQ(glIsList(static_cast<IndexedMesh&>(GetMesh(mesh)).geometry.listName), GL_TRUE)
        << "display lists are compiled again";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A second maximise does nothing.
    const uint32_t fullscreenWindow = PlatformWindowId(RenderWindowStatus().window);
    RenderWindowProc(RenderWindowStatus().window, {MessageKind::kMaximize, 0});
    EXPECT_TRUE(PlatformWindowExists(fullscreenWindow));
    GetMeshTable().Reset();
}

} // namespace
