// LoadMaterial and FindOrLoadMaterial: a material record filled from its
// material file; see material_table.h.
//
// The file is checked whole (CheckMaterialFile) before the record is touched
// and given back before a fault is reported, so a broken file leaves the
// record and the resource library as they were. Fault reports build their
// text in a static buffer and the loading frames own nothing that needs
// destroying at that point: a shell whose FatalError leaves by longjmp (the
// fuzz target) loses no memory.
#include "engine_shell.h"
#include "materials/material_file.h"
#include "materials/material_table.h"
#include "rpk.h"

using namespace material_file;

namespace {

[[noreturn]] void MaterialFileFault(const char* fileName, const char* fault)
{
    static std::string message;
    message = "Bad material file \"";
    message += fileName;
    message += "\": ";
    message += fault;
    FatalError(message);
}

[[noreturn]] void MaterialFileMissing(const char* fileName)
{
    static std::string message;
    message = "Material file not found: \"";
    message += fileName;
    message += '"';
    FatalError(message);
}

MaterialColor ReadColor(const uint8_t* bytes, uint32_t at)
{
    return MaterialColor{bytes[at] / 255.0f, bytes[at + 1] / 255.0f, bytes[at + 2] / 255.0f, 1.0f};
}

} // namespace

int32_t LoadMaterial(const char* name)
{
    const int32_t index = CreateMaterial(name);
    Material& m = *GetMaterialTable().At(index);
    // The record's own name: "__empty__" when none was given.
    const char* fileName = m.name.c_str();

    uint32_t size = 0;
    const auto* bytes = static_cast<const uint8_t*>(GetRes(fileName, &size));
    if (bytes == nullptr) {
        MaterialFileMissing(fileName);
    }
    uint32_t textureOffset = 0;
    char fault[kFaultSize];
    if (!CheckMaterialFile(bytes, size, &textureOffset, fault, sizeof fault)) {
        ReleaseRes(fileName);
        MaterialFileFault(fileName, fault);
    }

    m.shading = static_cast<int32_t>(ReadMaterialU32(bytes, kShadingOffset));
    m.ambient = ReadColor(bytes, kAmbientOffset);
    m.diffuse = ReadColor(bytes, kDiffuseOffset);
    m.specular = ReadColor(bytes, kSpecularOffset);
    m.emission = ReadColor(bytes, kEmissionOffset);
    m.opacity = ReadMaterialFloat(bytes, kOpacityOffset);
    m.shininess = ReadMaterialFloat(bytes, kShininessOffset) * 128.0f;
    m.twoSided = static_cast<int32_t>(ReadMaterialU32(bytes, kTwoSidedOffset));
    m.transparent = static_cast<int32_t>(ReadMaterialU32(bytes, kTransparentOffset));
    if (textureOffset != 0) {
        SetMaterialTexture(index, reinterpret_cast<const char*>(bytes + textureOffset));
    }
    ReleaseRes(fileName);
    return index;
}

int32_t FindOrLoadMaterial(const char* name)
{
    const int32_t found = FindMaterialByName(name);
    return found >= 0 ? found : LoadMaterial(name);
}
