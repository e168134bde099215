// The render window and its contexts.
#include "app/render_window.h"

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

RenderWindowState renderWindow;

// A request from the window's state.
WindowRequest CurrentRequest()
{
    WindowRequest request;
    // Borrowed, not copied: the request must be used before windowTitle changes.
    request.title = renderWindow.windowTitle.c_str();
    request.width = renderWindow.width;
    request.height = renderWindow.height;
    request.colorBits = renderWindow.colorBits;
    request.fullscreen = renderWindow.fullscreen != 0;
    return request;
}

// The window of the recorded mode, its main context current, the render
// target of the mode's size bound and one cleared frame shown.
void CreateWindowAndContext()
{
    PlatformWindow* window = CreatePlatformWindow(CurrentRequest());
    // Failures here are silent and leave the missing handle null; RequireRenderWindow is what
    // turns that into an error.
    if (window == nullptr) return;
    // Recorded before the context is tried, so TearDown can destroy the window even if the context
    // fails.
    renderWindow.window = window;
    renderWindow.dc = window;
    SetPlatformWindowIcon(window, renderWindow.iconId);

    GlContext* context = CreateGlContext(window, false);
    if (context == nullptr) return;
    // A context that is not current draws nothing: none is kept.
    if (!MakeCurrent(window, context)) {
        DeleteGlContext(context);
        return;
    }
    renderWindow.glContext = context;
    // Order matters: the query goes through this lookup, and the context has to be current by
    // then.
    SetGLProcLookup(GlProcAddress);
    QueryGLEntryPoints();
    // A fast machine need not present frames that no display shows.
    SetVerticalSync(renderWindow.hiddenWindow == 0);
    CreateRenderTarget(renderWindow.width, renderWindow.height);

    if (renderWindow.hiddenWindow == 0) ShowPlatformWindow(window);
    if (renderWindow.fullscreen != 0) SetCursorVisible(false);

    // With a target bound, this clears the offscreen picture; PresentFrame then carries it to the
    // window.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PresentFrame();
}

} // namespace

const RenderWindowState& RenderWindowStatus()
{
    return renderWindow;
}

void KeepRenderWindowHidden(bool hidden)
{
    renderWindow.hiddenWindow = hidden ? 1 : 0;
}

void SetUserWindowProc(WindowProc userWindowProc)
{
    renderWindow.userWindowProc = userWindowProc;
}

void SetPictureSize(int32_t width, int32_t height)
{
    renderWindow.width = width;
    renderWindow.height = height;
}

void CreateRenderWindow(int32_t width, int32_t height, int32_t colorBits, int32_t fullscreen, const char* title,
                        WindowProc userWindowProc, int32_t iconId, int32_t refreshRate)
{
    renderWindow.iconId = iconId;
    // Has to run before the new mode is recorded: TearDown reads the old `fullscreen` to decide
    // whether to show the cursor again.
    TearDown();
    renderWindow.width = width;
    renderWindow.height = height;
    renderWindow.colorBits = colorBits;
    renderWindow.fullscreen = fullscreen != 0 ? 1 : 0;
    // Kept for the record: the display's own rate is never changed.
    renderWindow.refreshRate = refreshRate;
    renderWindow.userWindowProc = userWindowProc;
    renderWindow.windowTitle = title != nullptr ? title : "";
    CreateWindowAndContext();
}

// Leaves the mode fields, title and user procedure alone, so SwitchToFullscreen can build the next
// window from them. The loader's context is not touched either.
void TearDown()
{
    if (renderWindow.window == nullptr) return;
    if (renderWindow.glContext != nullptr) {
        // The target belongs to the context: it goes while that is current.
        if (CurrentGlContext() == renderWindow.glContext) DestroyRenderTarget();
        // Released first, so the context is not current here when it is deleted.
        MakeCurrent(renderWindow.window, nullptr);
        DeleteGlContext(renderWindow.glContext);
        renderWindow.glContext = nullptr;
    }
    renderWindow.dc = nullptr;
    DestroyPlatformWindow(renderWindow.window);
    if (renderWindow.fullscreen != 0) SetCursorVisible(true);
    renderWindow.window = nullptr;
}

void DestroyRenderWindow()
{
    StopTimer();
    TearDown();
}

void RequireRenderWindow()
{
    // A window without a context counts as a failure too, since CreateWindowAndContext can stop
    // between the two.
    if (renderWindow.window != nullptr && renderWindow.glContext != nullptr) return;
    FatalError(std::string("Cannot open the render window with an OpenGL context: ") + LastPlatformError());
}

void MakeMainContextCurrent()
{
    MakeCurrent(renderWindow.dc, renderWindow.glContext);
}

void ReleaseCurrentContext()
{
    MakeCurrent(renderWindow.dc, nullptr);
}

bool CreateLoaderContext()
{
    if (renderWindow.window == nullptr || renderWindow.glContext == nullptr) return false;
    // Sharing is settled when the context is made: the main context must be
    // current on this thread then.
    MakeMainContextCurrent();
    renderWindow.loaderContext = CreateGlContext(renderWindow.dc, true);
    MakeMainContextCurrent();
    return renderWindow.loaderContext != nullptr;
}

void DeleteLoaderContext()
{
    if (renderWindow.loaderContext == nullptr) return;
    DeleteGlContext(renderWindow.loaderContext);
    renderWindow.loaderContext = nullptr;
}

void PresentFrame()
{
    if (renderWindow.dc == nullptr) return;
    int32_t w = 0;
    int32_t h = 0;
    // Asked for every frame, so the picture is refitted when the drawable changes size.
    GetDrawableSize(renderWindow.dc, &w, &h);
    DrawFinalPass(w, h);
    glFlush();
    SwapWindow(renderWindow.dc);
}

void RebuildMeshLists()
{
    // Two passes on purpose: in a single one, a newly compiled list could take a number that a
    // later mesh still holds from the old context, and that mesh's release would then delete it.
    for (int32_t i = 0; i < MeshCount(); ++i) GetMesh(i).Command(kMeshCommandReleaseList, nullptr);
    for (int32_t i = 0; i < MeshCount(); ++i) GetMesh(i).Command(kMeshCommandCompileList, nullptr);
}

void SwitchToFullscreen()
{
    if (renderWindow.window == nullptr || renderWindow.fullscreen != 0) return;
    // Read before TearDown, which destroys the target and the flag with it; the new target starts
    // with contrast off, so it is set again below.
    const bool contrast = PictureContrast();
    TearDown();
    renderWindow.refreshRate = 0;
    renderWindow.fullscreen = 1;
    CreateWindowAndContext();
    RequireRenderWindow();
    if (contrast) SetPictureContrast(true);
    // The new window shows a cleared frame until the picture is drawn again.
    RequestRedraw();

    if (currentScene != nullptr) {
        Scene* scene = currentScene;
        scene->Activate();
        // The local copy tells whether Activate made another scene current; if so, the rebuild for
        // this one is skipped.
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

// `fullscreenWanted` remembers a maximise that came while `fullscreenHeld` was set. It is a flag,
// not a count: several requests lead to one switch.
bool fullscreenHeld = false;
bool fullscreenWanted = false;

} // namespace

void HoldFullscreenSwitch(bool hold)
{
    fullscreenHeld = hold;
    // Holding again keeps a remembered request; it waits for the next release.
    if (hold || !fullscreenWanted) return;
    fullscreenWanted = false;
    SwitchToFullscreen();
}

// Returns 0 for the messages it handles and the user procedure's result for the rest, or 0 when
// there is no such procedure.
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
        if (renderWindow.fullscreen != 0) return 0;
        if (fullscreenHeld) {
            fullscreenWanted = true;
        } else {
            // The switch destroys the render window and makes another, so `window` must not be
            // used after this.
            SwitchToFullscreen();
        }
        return 0;
    default:
        return renderWindow.userWindowProc != nullptr ? renderWindow.userWindowProc(window, message) : 0;
    }
}
