// Printing material files; see material_dump.h.
#include "material_dump.h"

#include "quoted_text.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string Color(const char* key, MaterialFileData::Rgb c)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s #%02X%02X%02X\n", key, c.r, c.g, c.b);
    return line;
}

// Six significant digits are tried first, and strtof checks that they give the same float back:
// 0.1f stays 0.1, while a float third prints as 0.333333, fails the check and becomes 0.333333343.
// Nine significant digits are enough for any finite float.
std::string Number(const char* key, float value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    if (std::strtof(text, nullptr) != value) {
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    }
    return std::string(key) + " " + text + "\n";
}

// Empty for 0 and 1, so the note appears only where the printed word loses the stored number. It
// starts with blanks and a '#', which the description form reads as a comment.
std::string Stored(uint32_t value)
{
    return value > 1 ? "  # stored as " + std::to_string(value) : "";
}

std::string Flag(const char* key, uint32_t value)
{
    return std::string(key) + (value != 0 ? " yes" : " no") + Stored(value) + "\n";
}

} // namespace

std::string DumpMaterialFile(const MaterialFileData& m, size_t fileSize)
{
    std::string out = "# material file, " + std::to_string(fileSize) + " bytes\n";
    out += Color("ambient", m.ambient);
    out += Color("diffuse", m.diffuse);
    out += Color("specular", m.specular);
    out += Color("emission", m.emission);
    out += Number("shininess", m.shininess);
    out += Number("opacity", m.opacity);
    out += Flag("two-sided", m.twoSided);
    // Any value other than kShadingFlat is told as smooth.
    out += (m.shading == material_file::kShadingFlat ? "flat" : "smooth") +
           (m.shading > 1 ? Stored(m.shading) : std::string()) + "\n";
    out += Flag("transparent", m.transparent);
    out += "texture " + (m.hasTexture ? QuotedText(m.textureName) : std::string("-")) + "\n";
    return out;
}
