// Reading MTL materials; see mtl_import.h.
#include "mtl_import.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <vector>

namespace {

uint8_t ToByte(double unit)
{
    if (!(unit > 0)) return 0; // also NaN
    return static_cast<uint8_t>(std::lround(std::min(unit, 1.0) * 255.0));
}

MaterialFileData::Rgb ToRgb(const tinyobj::real_t c[3])
{
    return MaterialFileData::Rgb{ToByte(c[0]), ToByte(c[1]), ToByte(c[2])};
}

float Clamp01(double v)
{
    if (!(v > 0)) return 0;
    return static_cast<float>(std::min(v, 1.0));
}

} // namespace

bool ImportMtl(const std::string& path, const std::string& name, MaterialFileData* material, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read \"" + path + "\"";
        return false;
    }
    std::map<std::string, int> byName;
    std::vector<tinyobj::material_t> materials;
    std::string warning, problem;
    tinyobj::LoadMtl(&byName, &materials, &in, &warning, &problem);
    if (!problem.empty()) {
        *error = path + ": " + problem;
        return false;
    }
    if (materials.empty()) {
        *error = path + ": no material (newmtl) in the file";
        return false;
    }
    const tinyobj::material_t* chosen = nullptr;
    if (!name.empty()) {
        for (const tinyobj::material_t& m : materials) {
            if (m.name == name) {
                chosen = &m;
                break;
            }
        }
        if (chosen == nullptr) {
            *error = path + ": no material named \"" + name + "\"";
            return false;
        }
    } else if (materials.size() == 1) {
        chosen = &materials[0];
    } else {
        std::string names;
        for (const tinyobj::material_t& m : materials) names += (names.empty() ? "" : ", ") + m.name;
        *error = path + ": " + std::to_string(materials.size()) + " materials (" + names + "); choose one with --name";
        return false;
    }

    MaterialFileData& d = *material;
    d = MaterialFileData{};
    d.ambient = ToRgb(chosen->ambient);
    d.diffuse = ToRgb(chosen->diffuse);
    d.specular = ToRgb(chosen->specular);
    d.emission = ToRgb(chosen->emission);
    d.shininess = Clamp01(chosen->shininess / 1000.0);
    d.opacity = Clamp01(chosen->dissolve);
    d.transparent = d.opacity < 1.0f ? 1 : 0;
    if (!chosen->diffuse_texname.empty()) {
        d.hasTexture = true;
        d.textureName = chosen->diffuse_texname;
    }
    return true;
}
