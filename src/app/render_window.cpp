// The render window and its contexts.
#include "app/render_window.h"

#include "app/app_settings.h"
#include "app/clock.h"
#include "app/frame_step.h"
#include "app/render_target.h"
#include "kel/geometry/mesh.h"
#include "kel/geometry/mesh_table.h"
#include "kel/kel_base.h"
#include "kel/materials/gl_entry_points.h"
#include "platform/platform_window.h"
#include "platform/window_icon.h"

#include <GL/gl.h>

#include <string>

namespace {

// A request from the window state in AppSettings.
WindowRequest CurrentRequest()
{
    WindowRequest request;
    request.title = appSettings.windowTitle.c_str();
    request.width = appSettings.width;
    request.height = appSettings.height;
    request.colorBits = appSettings.colorBits;
    request.fullscreen = appSettings.fullscreen != 0;
    return request;
}

// The window of AppSettings' mode, its main context current, the render
// target of the mode's size bound and one cleared frame shown.
void CreateWindowAndContext()
{
    PlatformWindow* window = CreatePlatformWindow(CurrentRequest());
    if (window == nullptr) return;
    appSettings.window = window;
    appSettings.dc = window;
    SetPlatformWindowIcon(window, appSettings.iconId);

    GlContext* context = CreateGlContext(window, false);
    if (context == nullptr) return;
    // A context that is not current draws nothing: none is kept.
    if (!MakeCurrent(window, context)) {
        DeleteGlContext(context);
        return;
    }
    appSettings.glContext = context;
    SetGLProcLookup(GlProcAddress);
    QueryGLEntryPoints();
    // A fast machine need not present frames that no display shows.
    SetVerticalSync(appSettings.hiddenWindow == 0);
    CreateRenderTarget(appSettings.width, appSettings.height);

    if (appSettings.hiddenWindow == 0) ShowPlatformWindow(window);
    if (appSettings.fullscreen != 0) SetCursorVisible(false);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PresentFrame();
}

} // namespace

void CreateRenderWindow(int32_t width, int32_t height, int32_t colorBits, int32_t fullscreen, const char* title,
                        WindowProc userWindowProc, int32_t iconId, int32_t refreshRate)
{
    appSettings.iconId = iconId;
    TearDown();
    appSettings.width = width;
    appSettings.height = height;
    appSettings.colorBits = colorBits;
    appSettings.fullscreen = fullscreen != 0 ? 1 : 0;
    // Kept for the record: the display's own rate is never changed.
    appSettings.refreshRate = refreshRate;
    appSettings.userWindowProc = userWindowProc;
    appSettings.windowTitle = title != nullptr ? title : "";
    CreateWindowAndContext();
}

void TearDown()
{
    if (appSettings.window == nullptr) return;
    if (appSettings.glContext != nullptr) {
        // The target belongs to the context: it goes while that is current.
        if (CurrentGlContext() == appSettings.glContext) DestroyRenderTarget();
        MakeCurrent(appSettings.window, nullptr);
        DeleteGlContext(appSettings.glContext);
        appSettings.glContext = nullptr;
    }
    appSettings.dc = nullptr;
    DestroyPlatformWindow(appSettings.window);
    if (appSettings.fullscreen != 0) SetCursorVisible(true);
    appSettings.window = nullptr;
}

void DestroyRenderWindow()
{
    StopTimer();
    TearDown();
}

void RequireRenderWindow()
{
    if (appSettings.window != nullptr && appSettings.glContext != nullptr) return;
    FatalError(std::string("Cannot open the render window with an OpenGL context: ") + LastPlatformError());
}

void MakeMainContextCurrent()
{
    MakeCurrent(appSettings.dc, appSettings.glContext);
}

void ReleaseCurrentContext()
{
    MakeCurrent(appSettings.dc, nullptr);
}

bool CreateLoaderContext()
{
    if (appSettings.window == nullptr || appSettings.glContext == nullptr) return false;
    // Sharing is settled when the context is made: the main context must be
    // current on this thread then.
    MakeMainContextCurrent();
    appSettings.loaderContext = CreateGlContext(appSettings.dc, true);
    MakeMainContextCurrent();
    return appSettings.loaderContext != nullptr;
}

void PresentFrame()
{
    if (appSettings.dc == nullptr) return;
    int32_t w = 0;
    int32_t h = 0;
    GetDrawableSize(appSettings.dc, &w, &h);
    DrawFinalPass(w, h);
    glFlush();
    SwapWindow(appSettings.dc);
}

void RebuildMeshLists()
{
    for (int32_t i = 0; i < MeshCount(); ++i) GetMesh(i).Command(kMeshCommandReleaseList, nullptr);
    for (int32_t i = 0; i < MeshCount(); ++i) GetMesh(i).Command(kMeshCommandCompileList, nullptr);
}

void SwitchToFullscreen()
{
    if (appSettings.window == nullptr || appSettings.fullscreen != 0) return;
    const bool contrast = PictureContrast();
    TearDown();
    appSettings.refreshRate = 0;
    appSettings.fullscreen = 1;
    CreateWindowAndContext();
    RequireRenderWindow();
    if (contrast) SetPictureContrast(true);
    // The new window shows a cleared frame until the picture is drawn again.
    RequestRedraw();

    if (currentScene != nullptr) {
        Scene* scene = currentScene;
        scene->Activate();
        if (currentScene == scene) {
            RebuildTextures();
            RebuildMeshLists();
            scene->PrepareFrame();
        }
    }
    if (targetScene != nullptr && targetScene->root != nullptr) {
        targetScene->root->SendToAll(kMsgRegisterLight, MessageArgs::None());
    }
}

namespace {

bool fullscreenHeld = false;
bool fullscreenWanted = false;

} // namespace

void HoldFullscreenSwitch(bool hold)
{
    fullscreenHeld = hold;
    if (hold || !fullscreenWanted) return;
    fullscreenWanted = false;
    SwitchToFullscreen();
}

int32_t RenderWindowProc(PlatformWindow* window, const WindowMessage& message)
{
    switch (message.kind) {
    case MessageKind::kClose:
    case MessageKind::kQuit:
        PostQuitMessage();
        return 0;
    case MessageKind::kRedraw:
        RequestRedraw();
        return 0;
    case MessageKind::kMaximize:
        if (appSettings.fullscreen != 0) return 0;
        if (fullscreenHeld) {
            fullscreenWanted = true;
        } else {
            SwitchToFullscreen();
        }
        return 0;
    default:
        return appSettings.userWindowProc != nullptr ? appSettings.userWindowProc(window, message) : 0;
    }
}
