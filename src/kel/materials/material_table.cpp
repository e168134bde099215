#include "kel/materials/material_table.h"

#include "kel/materials/texture_table.h"
#include "kel/named_table.h"

MaterialTable& GetMaterialTable()
{
    static MaterialTable table;
    return table;
}

Material& DefaultMaterial()
{
    static Material defaultMaterial;
    return defaultMaterial;
}

int32_t FindMaterialByName(const char* name)
{
    return FindNamed(GetMaterialTable(), name != nullptr ? name : "__empty__");
}

int32_t CreateMaterial(const char* name)
{
    const char* wanted = name != nullptr ? name : "__empty__";
    return CreateNamed(
        GetMaterialTable(), wanted, SameName::Keep,
        [&] {
            Material fresh;
            fresh.name = wanted;
            return fresh;
        },
        "material", "materials");
}

int32_t CloneMaterial(int32_t source, const char* name)
{
    // A copy first: the record CreateMaterial chooses may be the source.
    const Material from = GetMaterial(source);
    const int32_t index = CreateMaterial(name);
    Material& to = *GetMaterialTable().At(index);
    to.ambient = from.ambient;
    to.diffuse = from.diffuse;
    to.specular = from.specular;
    to.emission = from.emission;
    to.transparent = from.transparent;
    to.twoSided = from.twoSided;
    to.shininess = from.shininess;
    to.opacity = from.opacity;
    to.shading = from.shading;
    if (!from.textureName.empty()) {
        SetMaterialTexture(index, from.textureName.c_str());
    }
    return index;
}

int32_t FindMaterialByTexture(int32_t textureIndex)
{
    MaterialTable& table = GetMaterialTable();
    const int32_t count = table.Count();
    for (int32_t i = 0; i < count; ++i) {
        if (table.At(i)->textureIndex == textureIndex) {
            return i;
        }
    }
    return -1;
}

void SetMaterialTexture(int32_t index, const char* name)
{
    Material* m = GetMaterialTable().At(index);
    if (m == nullptr) {
        return;
    }
    const int32_t old = m->textureIndex;
    if (name == nullptr) {
        // The texture is given up: keeping its index would bind it and drop
        // its user a second time.
        m->textureName.clear();
        m->textureIndex = -1;
        DropTextureUser(old);
        return;
    }
    // The new texture gains its user before the old one loses it: when both
    // are the same texture and this material its only user, dropping first
    // would release it, and the table does not load a released entry again.
    m->textureName = name;
    m->textureIndex = FindOrLoadTexture(name);
    AddTextureUser(m->textureIndex);
    DropTextureUser(old);
}

Material& GetMaterial(int32_t index)
{
    Material* record = GetMaterialTable().At(index);
    return record != nullptr ? *record : DefaultMaterial();
}

int32_t MaterialCount()
{
    return GetMaterialTable().Count();
}

void ResetMaterials()
{
    GetMaterialTable().Reset();
    DefaultMaterial() = Material{};
}
