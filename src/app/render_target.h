// render_target.h: the picture the demo draws, at the chosen mode's size,
// and the final pass that shows it in the window.
//
// The display's mode is never changed. Instead every frame is drawn into an
// offscreen framebuffer of exactly the chosen width x height (colour without
// alpha, as the window's visual, and a 24-bit depth buffer); the final pass
// copies it into the window, scaled to fit with its aspect kept and the
// rest of the window black (a fullscreen window covers the desktop at its
// own size), or 1:1 when the window has the picture's size. With "add
// contrast" the final pass maps each channel through the contrast curve
// (contrast_curve.h, a 256-entry lookup in a small shader); without it the
// picture is copied unchanged. Rendered textures (mirrors, cube maps) copy
// from the target, since it is bound while the frame is drawn.
//
// Lifecycle: CreateRenderTarget with the main context current, right after
// the context is made (render_window.cpp); it leaves the target bound, and
// DrawFinalPass binds it again when done. DestroyRenderTarget before the
// context goes. A driver without framebuffer objects gets no target: the
// frame is then drawn straight into the window (and contrast is not
// available), everything else unchanged.
//
// GL state: the final pass saves and restores every piece of state it
// changes (attributes, texture bindings, the program), so the engine's
// caches of bound textures and materials stay true. Main thread only, with
// the main context current.
#pragma once

#include <cstdint>

// Where a picture of pw x ph lands in a drawable of dw x dh: as large as
// fits with the aspect kept, centred; zero size when either is empty.
struct PictureRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
PictureRect FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t drawableWidth, int32_t drawableHeight);

// A target of width x height, bound for drawing, with the viewport on it;
// false (and no target) when the driver lacks framebuffer objects or the
// target cannot be made.
bool CreateRenderTarget(int32_t width, int32_t height);
void DestroyRenderTarget();
bool HasRenderTarget();

// Binds the target for drawing and reading (the default framebuffer when
// there is none).
void BindRenderTarget();

// The contrast curve in the final pass, on or off (off at start). False
// when it cannot be had (no target, or the driver has no shaders).
bool SetPictureContrast(bool on);
bool PictureContrast();

// The picture into the window's default framebuffer, whose drawable is
// drawableWidth x drawableHeight, as described above; the target is bound
// again afterwards. Nothing without a target. Does not swap.
void DrawFinalPass(int32_t drawableWidth, int32_t drawableHeight);

// The picture's pixels as RGB bytes, rows bottom first: from the target, or
// from the back buffer when there is none.
void ReadPicturePixels(int32_t width, int32_t height, uint8_t* rgb);
