// Materials for the import; see import_materials.h.
#include "import_materials.h"

#include <assimp/material.h>

#include <algorithm>
#include <cmath>

namespace {

// Maps 0..1 to 0..255 with rounding, so 0.8 gives 204 and 1.5 gives 255. The finite test comes
// first because clamp lets a NaN through, and lround has no defined result for one.
uint8_t Byte(float value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

MaterialFileData::Rgb Rgb(const aiColor4D& c)
{
    return {Byte(c.r), Byte(c.g), Byte(c.b)};
}

bool GetColor(const aiMaterial& m, const char* key, unsigned type, unsigned index, aiColor4D* color)
{
    return m.Get(key, type, index, *color) == aiReturn_SUCCESS;
}

// A number that is not finite counts as not given, so callers keep to their fallback path.
bool GetFloat(const aiMaterial& m, const char* key, unsigned type, unsigned index, float* value)
{
    return m.Get(key, type, index, *value) == aiReturn_SUCCESS && std::isfinite(*value);
}

bool IsBlack(const aiColor4D& c)
{
    return c.r <= 0 && c.g <= 0 && c.b <= 0;
}

// The first texture of a kind, by the name the model gives it.
bool TexturePath(const aiMaterial& m, aiTextureType type, std::string* path)
{
    aiString name;
    // An empty name counts as no texture, so the caller goes on to try the next kind.
    if (m.GetTextureCount(type) == 0 || m.GetTexture(type, 0, &name) != aiReturn_SUCCESS || name.length == 0) {
        return false;
    }
    *path = name.C_Str();
    return true;
}

} // namespace

// Settles the base colour first, since ambient, the metal look and opacity all fall back on it or
// are computed from it. Metal and roughness take precedence over a specular colour; after that
// come opacity, the flags and the texture. Whatever cannot be carried over goes to the notes.
MaterialFileData ConvertMaterial(const aiMaterial& material, TextureImporter* textures, ImportNotes* notes)
{
    MaterialFileData out;
    aiColor4D diffuse(0.8f, 0.8f, 0.8f, 1.0f), color;
    // The 0.8 grey stays when neither key can be read.
    if (!GetColor(material, AI_MATKEY_BASE_COLOR, &diffuse)) GetColor(material, AI_MATKEY_COLOR_DIFFUSE, &diffuse);
    out.diffuse = Rgb(diffuse);
    // A black ambient counts as not given. The copy is taken before a metal's diffuse is dimmed
    // below, so a metal's ambient keeps the full base colour.
    out.ambient = GetColor(material, AI_MATKEY_COLOR_AMBIENT, &color) && !IsBlack(color) ? Rgb(color) : out.diffuse;

    float shininess = 0, strength = 1;
    const bool shiny = GetFloat(material, AI_MATKEY_SHININESS, &shininess) && shininess > 0;
    GetFloat(material, AI_MATKEY_SHININESS_STRENGTH, &strength);
    float metallic = 0, roughness = 1;
    // The single | makes both reads run; with || a file that gives a metal factor would leave
    // roughness at its default of 1.
    const bool pbr = GetFloat(material, AI_MATKEY_METALLIC_FACTOR, &metallic) |
                     GetFloat(material, AI_MATKEY_ROUGHNESS_FACTOR, &roughness);
    if (pbr) {
        // A highlight as bright and as tight as the surface is smooth: a
        // grey one for a dielectric, the base colour's for a metal.
        metallic = std::clamp(metallic, 0.0f, 1.0f);
        roughness = std::clamp(roughness, 0.0f, 1.0f);
        const float gloss = 1.0f - roughness;
        // At metallic 0 this is 0.04 whatever the roughness. With base 0.8, metallic 1 and
        // roughness 0.25 it is 0.8 * 0.75 + 0.01 = 0.61.
        auto mix = [&](float base) { return (0.04f + (base - 0.04f) * metallic) * gloss + 0.04f * roughness; };
        out.specular = Rgb(aiColor4D(mix(diffuse.r), mix(diffuse.g), mix(diffuse.b), 1));
        // Roughness 0.5 gives 0.25, the same as an exponent of 32 in the branch below.
        out.shininess = gloss * gloss;
        if (metallic > 0) {
            // A metal has no diffuse light of its own: keep some, so that it
            // does not turn black without an environment to reflect.
            const float keep = 1.0f - 0.5f * metallic;
            // A full metal keeps half: base 0.8 becomes 0.4, stored as 102.
            out.diffuse = Rgb(aiColor4D(diffuse.r * keep, diffuse.g * keep, diffuse.b * keep, 1));
        }
        notes->Add("metal and roughness are shown as a specular highlight (the engine's lighting is fixed-function)");
    } else if (GetColor(material, AI_MATKEY_COLOR_SPECULAR, &color)) {
        // Strength may exceed 1; Byte cuts the products at 255.
        strength = std::max(strength, 0.0f);
        out.specular = Rgb(aiColor4D(color.r * strength, color.g * strength, color.b * strength, 1));
        out.shininess = shiny ? std::min(shininess / 128.0f, 1.0f) : 0.0f;
    }
    if (GetColor(material, AI_MATKEY_COLOR_EMISSIVE, &color)) out.emission = Rgb(color);

    float opacity = 1;
    if (!GetFloat(material, AI_MATKEY_OPACITY, &opacity)) opacity = diffuse.a;
    // The fallback alpha comes from GetColor, which does not check for finite numbers.
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    out.opacity = opacity;
    // The margin keeps an opacity that misses 1 by rounding from turning the material transparent.
    out.transparent = opacity < 0.999f ? 1 : 0;
    aiString alphaMode;
    if (material.Get("$mat.gltf.alphaMode", 0, 0, alphaMode) == aiReturn_SUCCESS &&
        std::string(alphaMode.C_Str()) == "BLEND") {
        // Set even at opacity 1, because the transparency may lie in the texture's alpha.
        out.transparent = 1;
    }
    int twoSided = 0;
    if (material.Get(AI_MATKEY_TWOSIDED, twoSided) == aiReturn_SUCCESS && twoSided != 0) out.twoSided = 1;
    int shading = 0;
    if (material.Get(AI_MATKEY_SHADING_MODEL, shading) == aiReturn_SUCCESS && shading == aiShadingMode_Flat) {
        out.shading = material_file::kShadingFlat;
    }

    std::string path;
    if (TexturePath(material, aiTextureType_DIFFUSE, &path) || TexturePath(material, aiTextureType_BASE_COLOR, &path)) {
        const std::string texture = textures->TextureFor(path);
        // With no name returned the material stays untextured and keeps its colours.
        if (!texture.empty()) {
            out.hasTexture = true;
            out.textureName = ".\\" + texture;
            // The texture is modulated by the lit colour: a textured
            // surface shows its image, tinted only by a colour the file sets.
        }
    }
    const struct {
        aiTextureType type;
        const char* what;
    } leftOut[] = {
        {aiTextureType_NORMALS, "normal maps"},
        {aiTextureType_HEIGHT, "bump maps"},
        {aiTextureType_AMBIENT_OCCLUSION, "occlusion maps"},
        {aiTextureType_LIGHTMAP, "light maps"},
        {aiTextureType_EMISSIVE, "emission maps"},
        {aiTextureType_SPECULAR, "specular maps"},
        {aiTextureType_OPACITY, "opacity maps"},
        {aiTextureType_REFLECTION, "reflection maps"},
        {aiTextureType_DIFFUSE_ROUGHNESS, "metal and roughness maps"},
    };
    for (const auto& map : leftOut) {
        // Several materials with the same kind of map give one note, as Add drops repeats.
        if (material.GetTextureCount(map.type) > 0) notes->Add(std::string(map.what) + " are left out");
    }
    return out;
}
