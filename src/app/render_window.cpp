// The render window and its contexts.
#include "render_window.h"

#include "app_settings.h"
#include "clock.h"
#include "geometry/mesh.h"
#include "geometry/mesh_table.h"
#include "materials/gl_entry_points.h"
#include "platform_window.h"

#include <GL/gl.h>

void CreateRenderWindow(int32_t width, int32_t height, int32_t colorBits, int32_t fullscreen, const char* title,
                        WindowProc userWindowProc, int32_t iconId, int32_t refreshRate)
{
    appSettings.iconId = iconId;
    TearDown();
    appSettings.width = width;
    appSettings.height = height;
    appSettings.colorBits = colorBits;
    appSettings.fullscreen = fullscreen != 0 ? 1 : 0;
    appSettings.refreshRate = refreshRate;
    appSettings.userWindowProc = userWindowProc;
    appSettings.windowTitle = title != nullptr ? title : "";

    WindowRequest request;
    request.title = appSettings.windowTitle.c_str();
    request.width = width;
    request.height = height;
    request.colorBits = colorBits;
    request.fullscreen = appSettings.fullscreen != 0;
    request.refreshRate = refreshRate;
    PlatformWindow* window = CreatePlatformWindow(request);
    if (window == nullptr) return;
    appSettings.window = window;
    appSettings.dc = window;

    GlContext* context = CreateGlContext(window, false);
    if (context == nullptr) return;
    appSettings.glContext = context;
    if (!MakeCurrent(window, context)) return;
    SetGLProcLookup(GlProcAddress);
    QueryGLEntryPoints();

    if (appSettings.hiddenWindow == 0) ShowPlatformWindow(window);
    if (appSettings.fullscreen != 0) SetCursorVisible(false);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    SwapWindow(window);
}

void TearDown()
{
    if (appSettings.window == nullptr) return;
    if (appSettings.glContext != nullptr) {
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

void MakeMainContextCurrent() { MakeCurrent(appSettings.dc, appSettings.glContext); }

void ReleaseCurrentContext() { MakeCurrent(appSettings.dc, nullptr); }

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

void RebuildMeshLists()
{
    for (int32_t i = 0; i < MeshCount(); ++i) GetMesh(i).Command(kMeshCommandReleaseList, nullptr);
    for (int32_t i = 0; i < MeshCount(); ++i) GetMesh(i).Command(kMeshCommandCompileList, nullptr);
}

int32_t RenderWindowProc(PlatformWindow* window, const WindowMessage& message)
{
    switch (message.kind) {
    case MessageKind::kClose:
    case MessageKind::kQuit:
        PostQuitMessage();
        return 0;
    case MessageKind::kMaximize:
        // The window cannot be resized, so a maximise request changes nothing.
        return 0;
    default:
        return appSettings.userWindowProc != nullptr ? appSettings.userWindowProc(window, message) : 0;
    }
}
