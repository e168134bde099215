// Texture binding: which texture of the texture table is bound for drawing,
// and what a binding needs to know of the render in progress (RenderState,
// handed down by the scene's passes through the objects and UseMaterial).
//
// The bound texture is the index whose Bind ran last: -1 means texturing is
// off (the state at start), -2 that nothing is recorded (after
// ResetTextureBinding), so the next BindTexture always acts. Binding -1
// disables the cube-map, 2-D and 1-D targets. A change of binding first runs
// the Unbind of the texture that was bound (a cube map switches its
// coordinate generation and texture matrix off).
//
// Threads: BindTexture, ResetTextureBinding and the render state belong to
// the drawing thread. FindOrLoadTexture, on the thread that runs the
// scripts, forgets the bound index (ForgetTextureBinding): the upload bound
// another texture in its context.
#pragma once

#include "kel/math/matrix44.h"

#include <cstdint>

// The render in progress, as the drawing of one object needs it.
struct RenderState {
    // The drawing scene's local time, clock ticks: it picks an animated
    // texture's frame.
    int32_t localTime = 0;
    // The view matrix of the camera drawn through: a cube map's texture
    // matrix undoes its rotation, and lights are placed in it. Null when
    // nothing is drawn through a camera (identity for a cube map, lights left
    // in whatever matrix is loaded).
    const Matrix44* view = nullptr;
};

// Makes `index` the bound texture (its Bind given `render`); no GL call when
// it already is.
void BindTexture(int32_t index, const RenderState& render);
// The bound texture's Unbind, and nothing recorded as bound.
void ResetTextureBinding();
// The bound texture index: -1 off, -2 none recorded.
int32_t BoundTexture();
// The bound index becomes -1, so the next BindTexture of any other index
// binds again; the texture whose Bind ran last is still unbound then.
void ForgetTextureBinding();
// Back to the state at start (-1, nothing due to be unbound) without a GL
// call: the textures are about to be destroyed (ResetTextures).
void ClearTextureBinding();
