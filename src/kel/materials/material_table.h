// MaterialTable: the engine's materials, addressed by plain int index, and the
// renderer's current-material state.
//
// A material is a named set of fixed-function lighting parameters (four
// colours, shininess, opacity, shading, face culling) and an optional texture.
// Meshes and scene objects refer to a material by index and hold it through
// `userCount`; a record with no users is taken over by the next new name.
// Index -1 and every index outside the table resolve to the static default
// material, whose operations are those of any record.
//
// Storage: a BlockTable (lists/block_table.h) of records in blocks of 32,
// so a record never moves once it exists. The thread that runs the scripts
// (the loader thread during threaded loading) creates and fills records
// while the main thread draws from the table; nothing is locked. UseMaterial
// and ResetMaterialState keep a cache of what was last applied and assume
// one rendering thread.
//
// Lifecycle: CreateMaterial makes or takes over a record; LoadMaterial fills
// it from the material file of its name (material_file.h), and loading the
// same name again overwrites the record in place, keeping its index and
// userCount; CloneMaterial copies one under a new name. Records stay until
// the program ends (ResetMaterials, for tests and tools only, empties the
// table when nothing refers to it any more).
//
// Textures: a material names its texture, and SetMaterialTexture resolves the
// name through the texture table (texture_table.h), loading the texture file
// on first use, and holds one user of it. A material with a texture shows
// it in its own colours (white diffuse and ambient).
//
// Errors: a missing material file ends the program through FatalError with
// "Material file not found"; a damaged archive entry, a file that is too
// short or whose texture name does not lie inside it, with `Bad material
// file "NAME": FAULT` (resource_faults.h). The record is left as it was.
#pragma once

#include "kel/lists/block_table.h"
#include "kel/lists/user_count.h"
#include "kel/materials/texture_binding.h"

#include <cstdint>
#include <string>

struct MaterialColor {
    float r, g, b, a;
};

struct Material {
    std::string name;        // empty: the default material
    int32_t transparent = 0; // non-zero: drawn in the blended pass
    UserCount userCount;     // meshes and objects that hold it
    MaterialColor ambient{0, 0, 0, 1};
    MaterialColor diffuse{0, 0, 0, 1};
    MaterialColor specular{0, 0, 0, 1};
    MaterialColor emission{0, 0, 0, 1};
    int32_t twoSided = 0;      // light both faces, no culling
    float shininess = 0;       // GL specular exponent, 0..128
    float opacity = 1.0f;      // alpha of all four colours when applied
    int32_t shading = 0;       // 1: flat; anything else: smooth
    std::string textureName;   // empty: none
    int32_t textureIndex = -1; // texture table index; -1: no texture
};

// Count, At (null outside the table), Append (-1 when full) and Reset
// (tests and tools).
using MaterialTable = BlockTable<Material, 32>;

// The one material table of the program.
MaterialTable& GetMaterialTable();

// The static default material: no name, all colours (0, 0, 0, 1), opacity 1,
// no texture.
Material& DefaultMaterial();

// The index of the material named `name` (null: "__empty__"); else the first
// record without users, reset to the default material and renamed; else a new
// record at the end.
int32_t CreateMaterial(const char* name);
// The index of the first material named exactly `name`, or -1.
int32_t FindMaterialByName(const char* name);
// CreateMaterial(name), then the record filled from the material file of
// that name: colours as byte / 255 with alpha 1, shininess x 128, opacity,
// two-sided, shading, transparent, and the texture when the file names one
// (else the texture is left as it is). Returns the index.
int32_t LoadMaterial(const char* name);
// The material of that name if there is one, else LoadMaterial(name).
int32_t FindOrLoadMaterial(const char* name);
// CreateMaterial(name), then the source's colours, transparent, two-sided,
// shininess, opacity and shading copied into it (the default material's for
// an index outside the table); its texture name too when the source has one
// (as SetMaterialTexture does), else the copy's texture is left as it is.
// The values are taken before the copy's record is chosen, so a source
// without users that is itself taken over still gives its own values.
int32_t CloneMaterial(int32_t source, const char* name);
// The index of the first material whose texture index is `textureIndex`, or
// -1.
int32_t FindMaterialByTexture(int32_t textureIndex);
// With a name: the material takes the texture of that name
// (FindOrLoadTexture, one user more), keeps a copy of the name, and then
// gives up the texture it held (one user less), so setting the texture it
// already has never releases it. Null: the held texture is given up, and
// the material has no texture name and no texture index (-1). An
// index outside the table changes nothing: the default material never holds
// a texture.
void SetMaterialTexture(int32_t index, const char* name);
// The record, or the default material for -1 and any index outside the table.
Material& GetMaterial(int32_t index);
int32_t MaterialCount();
// Empties the table (tests and tools; no index may be in use).
void ResetMaterials();

// Sets the whole GL material state for `index` with the object's opacity
// factor `alpha` (its texture bound for `render`); makes no GL call at all
// when the same index and alpha were applied last. -1 selects the default
// material with colour-material tracking, so the object's own glColor
// lights it.
void UseMaterial(int32_t index, float alpha, const RenderState& render);
// The default material applied, colour-material tracking on, and the cache
// forgotten, so the next UseMaterial always applies. Run at the start of
// every render of a scene through a camera.
void ResetMaterialState();
// The index that UseMaterial applied last; -2 after ResetMaterialState.
int32_t CurrentMaterial();
