// LoadMaterial and FindOrLoadMaterial: a material record filled from its
// material file; see material_table.h.
//
// The file is decoded whole by ReadMaterialFile (the reader kelc and the
// fuzzers use) and given back before the record is touched, so a broken file
// leaves the record and the resource library as they were.
#include "kel/materials/material_file.h"
#include "kel/materials/material_table.h"
#include "kel/resource_faults.h"

namespace {

MaterialColor ColorOf(MaterialFileData::Rgb rgb)
{
    return MaterialColor{rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
}

} // namespace

int32_t LoadMaterial(const char* name)
{
    const int32_t index = CreateMaterial(name);
    Material& m = *GetMaterialTable().At(index);
    // The record's own name: "__empty__" when none was given.
    const char* fileName = m.name.c_str();

    // A record of the thread: a FatalError that leaves by longjmp (the fuzz
    // target) loses nothing.
    thread_local MaterialFileData file;
    ReadResourceFile(ResourceKind::Material, fileName, &file, ReadMaterialFile);
    m.shading = static_cast<int32_t>(file.shading);
    m.ambient = ColorOf(file.ambient);
    m.diffuse = ColorOf(file.diffuse);
    m.specular = ColorOf(file.specular);
    m.emission = ColorOf(file.emission);
    m.opacity = file.opacity;
    m.shininess = file.shininess * 128.0f;
    m.twoSided = static_cast<int32_t>(file.twoSided);
    m.transparent = static_cast<int32_t>(file.transparent);
    if (file.hasTexture) {
        SetMaterialTexture(index, file.textureName.c_str());
    }
    return index;
}

int32_t FindOrLoadMaterial(const char* name)
{
    const int32_t found = FindMaterialByName(name);
    return found >= 0 ? found : LoadMaterial(name);
}
