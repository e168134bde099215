// Texture binding: which texture of the texture table is bound for drawing.
//
// These are the texture table's entry points for the material state. The
// bound texture is the index whose Bind ran last: -1 means texturing is off
// (the state at start), -2 that nothing is recorded (after
// ResetTextureBinding), so the next BindTexture always acts. Binding -1
// disables the cube-map, 2-D and 1-D targets.
//
// The texture table itself (image, animated, cube-map and mirror textures
// with their Bind and Unbind) is not part of the engine yet: until it is,
// every index other than -1 resolves to the table's default entry, whose
// Bind and Unbind do nothing, and BindTexture only records the index.
// FindOrLoadTexture resolves every name to -1 (no texture) without reading a
// texture file, and the user counts of AddTextureUser and DropTextureUser
// belong to the default entry, which keeps none. Materials already make
// these calls in their final order, so the table slots in behind them.
//
// BindTexture, ResetTextureBinding and BoundTexture are called by the
// rendering thread only; FindOrLoadTexture and the user counts by the thread
// that runs the scripts.
#pragma once

#include <cstdint>

// Makes `index` the bound texture; no GL call when it already is.
void BindTexture(int32_t index);
// The bound texture's Unbind, and nothing recorded as bound.
void ResetTextureBinding();
// The bound texture index: -1 off, -2 none recorded.
int32_t BoundTexture();

// The index of the texture of that name, loaded on first use; -1 for now.
int32_t FindOrLoadTexture(const char* name);
// One user more of the texture at `index`.
void AddTextureUser(int32_t index);
// One user less, unless it has none; the texture's Release runs when the
// count drops from 1 to 0.
void DropTextureUser(int32_t index);
