// Texture binding: which texture of the texture table is bound for drawing,
// and what a binding needs to know of the render in progress.
//
// The bound texture is the index whose Bind ran last: -1 means texturing is
// off (the state at start), -2 that nothing is recorded (after
// ResetTextureBinding), so the next BindTexture always acts. Binding -1
// disables the cube-map, 2-D and 1-D targets. A change of binding first runs
// the Unbind of the texture that was bound (a cube map switches its
// coordinate generation and texture matrix off).
//
// The render in progress: the scene sets, before it draws a pass set, the
// local time that picks animated frames and the view matrix whose rotation
// a cube map's texture matrix undoes (SetTextureRenderState).
//
// Threads: BindTexture, ResetTextureBinding and the render state belong to
// the drawing thread. FindOrLoadTexture, on the thread that runs the
// scripts, forgets the bound index (ForgetTextureBinding): the upload bound
// another texture in its context.
#pragma once

#include "math/matrix44.h"

#include <cstdint>

// Makes `index` the bound texture; no GL call when it already is.
void BindTexture(int32_t index);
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

// The drawing scene's local time (clock ticks) and its camera's view matrix.
void SetTextureRenderState(int32_t localTime, const Matrix44& view);
int32_t TextureLocalTime();
const Matrix44& TextureViewMatrix();
