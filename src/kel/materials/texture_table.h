// TextureTable: every texture of the program, addressed by plain int index.
//
// Materials name their texture; the first use of a name reads the texture
// file of that name from the archive (FindOrLoadTexture), and the material
// then holds one user of it. A texture whose users all let go is released
// (its GL objects deleted) but keeps its entry: asking for the name again
// returns it as it is. An entry with no users may be given to a new name by
// CreateTexture; mirror textures are made that way by the flat mirror mesh.
// Indices outside the table, -1 among them, reach `nullTexture`, whose
// operations do nothing.
//
// Storage: a RetiringTable (lists/retiring_table.h) of texture pointers in
// blocks of 32. The loader thread creates textures while the drawing thread
// binds and updates them, without a lock: an entry never moves, the count is
// published only once an entry is complete, and a texture whose entry is
// given to another name is retired, not deleted, since the drawing thread
// may be binding it.
//
// Threads: CreateTexture, FindOrLoadTexture and the user counts run on the
// thread that runs the scripts; GetTexture on any thread; the binding
// (texture_binding.h) and the rendered textures' renders
// (scene/rendered_textures.h) on the drawing thread.
#pragma once

#include "kel/lists/retiring_table.h"
#include "kel/materials/texture.h"

#include <cstdint>

using TextureTable = RetiringTable<Texture, 32>;

TextureTable& GetTextureTable();

extern Texture& nullTexture;

// The index of the texture named exactly `name` (null: "__empty__"),
// whatever its kind; else the first entry whose texture has no users gets a
// new texture of `kind` (0 to 4; any other kind makes a kind-0 texture);
// else a new entry at the end.
int32_t CreateTexture(const char* name, int32_t kind);
// The first texture named exactly `name`, or -1.
int32_t FindTexture(const char* name);
// The texture of that name; else the texture file of that name is read: a
// texture of its kind is created and loaded, and the binding is forgotten
// (the upload bound another texture). A missing file ends the program with
// "Texture file not found".
int32_t FindOrLoadTexture(const char* name);
// The texture, or nullTexture outside the table.
Texture& GetTexture(int32_t index);
int32_t TextureCount();

// One user more of the texture at `index` (nothing outside the table).
void AddTextureUser(int32_t index);
// One user less, unless it has none; Release runs when the count drops from
// 1 to 0.
void DropTextureUser(int32_t index);

// After the GL context was made again: every texture forgets the GL objects
// of the old context (deleting their names in the new one would delete
// other objects that now carry them), then every texture's Reload, in index
// order.
void RebuildTextures();

// Whether a mirror texture exists (the scene tells mirrors about removed
// objects only then).
bool AnyMirrorTextures();
// Clears every mirror texture's owner and mirror camera that is `object`,
// which is leaving its scene.
void ForgetMirrorObject(const SceneObject* object);

// Empties the table (tests and tools; no index may be in use).
void ResetTextures();
