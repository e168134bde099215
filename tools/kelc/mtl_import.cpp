// Reading MTL materials; see mtl_import.h.
#include "mtl_import.h"

#include "kel/message_text.h"
#include "obj_text.h"
#include "read_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// What this importer takes from one newmtl block; the rest of MTL is not read.
struct MtlMaterial {
    std::string name;
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float emission[3] = {0, 0, 0};
    // The defaults stand for whatever the block leaves out. This one is on the scale of Ns, so a
    // block without Ns ends up with a shininess of 0.001.
    float shininess = 1;
    float dissolve = 1;
    bool haveDissolve = false; // d wins over Tr
    std::string texture;
};

// Negative input gives 0 and input above 1 gives 255. The limit is applied before scaling, so the
// rounded result always fits a byte; 0.5 becomes 127.5 and rounds away from zero to 128.
uint8_t ToByte(double unit)
{
    if (!(unit > 0)) return 0; // also NaN
    return static_cast<uint8_t>(std::lround(std::min(unit, 1.0) * 255.0));
}

MaterialFileData::Rgb ToRgb(const float c[3])
{
    return MaterialFileData::Rgb{ToByte(c[0]), ToByte(c[1]), ToByte(c[2])};
}

// The test is written as "not above 0" so that NaN, which fails every comparison, also ends up as
// 0.
float Clamp01(double v)
{
    if (!(v > 0)) return 0;
    return static_cast<float>(std::min(v, 1.0));
}

std::string BadNumber(std::string_view word, std::string_view where)
{
    return "bad number '" + ExcerptForMessage(word) + "' in " + std::string(where);
}

// "Kd r g b", or "Kd r" for a grey.
bool ReadColor(const std::vector<std::string_view>& words, float color[3], std::string* problem)
{
    // The count includes the keyword, so 2 and 4 words mean one or three numbers. This check also
    // keeps the writes below inside color[0] to color[2].
    if (words.size() != 2 && words.size() != 4) {
        *problem = std::string(words[0]) + " needs 1 or 3 numbers, got " + std::to_string(words.size() - 1);
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        if (!obj_text::ParseFinite(words[i], &color[i - 1])) {
            *problem = BadNumber(words[i], words[0]);
            return false;
        }
    }
    // A single number was stored in color[0] only; "Kd 0.5" becomes 0.5 0.5 0.5 here.
    if (words.size() == 2) color[1] = color[2] = color[0];
    return true;
}

bool ReadOne(const std::vector<std::string_view>& words, float* value, std::string* problem)
{
    if (words.size() != 2) {
        *problem = std::string(words[0]) + " needs 1 number, got " + std::to_string(words.size() - 1);
        return false;
    }
    if (!obj_text::ParseFinite(words[1], value)) {
        *problem = BadNumber(words[1], words[0]);
        return false;
    }
    return true;
}

// "map_Kd [options] NAME": the options, each with its values, are skipped;
// the rest of the line is the name as written (blanks and backslashes kept).
bool ReadTexture(std::string_view line, const std::vector<std::string_view>& words, std::string* name,
                 std::string* problem)
{
    struct Option {
        const char* name;
        size_t least, most; // numbers it takes; 0, 0 for one word (on, off, ...)
    };
    static const Option kOptions[] = {{"-blendu", 0, 0},  {"-blendv", 0, 0}, {"-cc", 0, 0},    {"-clamp", 0, 0},
                                      {"-imfchan", 0, 0}, {"-type", 0, 0},   {"-boost", 1, 1}, {"-bm", 1, 1},
                                      {"-texres", 1, 1},  {"-mm", 2, 2},     {"-o", 1, 3},     {"-s", 1, 3},
                                      {"-t", 1, 3}};
    // Moves i past each known option and its values, stopping at the first word that is not an
    // option. In "map_Kd -s 2 2 my wood.tex" the option takes both numbers, "my" ends it, and i is
    // left at 4, so the name is everything after the second 2: "my wood.tex".
    size_t i = 1;
    while (i < words.size()) {
        const Option* option = nullptr;
        for (const Option& o : kOptions) {
            if (words[i] == o.name) option = &o;
        }
        if (option == nullptr) break;
        const std::string where = std::string(words[0]) + " " + option->name;
        ++i;
        if (option->most == 0) {
            // When the line ends right after the option, this steps i beyond the word count, which
            // is why the check after the loop tests with >= and not ==.
            ++i; // its one word
            continue;
        }
        for (size_t n = 0; n < option->most && i < words.size(); ++n, ++i) {
            float value = 0;
            if (!obj_text::ParseFinite(words[i], &value)) {
                // Up to `least` numbers are required, so a bad word there is an error. After that
                // a word that is not a number simply ends the option, and i stays on it, as it may
                // be the next option or the file name.
                if (n < option->least) {
                    *problem = BadNumber(words[i], where);
                    return false;
                }
                break;
            }
        }
    }
    // Past this check words[i - 1] is the last word skipped, at least the keyword itself. It is
    // passed to RestAfter as a view into the line, so its position counts and not just its text;
    // an equal word earlier in the line cannot be mistaken for it.
    if (i >= words.size()) {
        *problem = std::string(words[0]) + " needs a file name";
        return false;
    }
    *name = std::string(obj_text::RestAfter(line, words[i - 1]));
    return true;
}

// One line of the file into the materials read so far.
bool ReadLine(std::string_view line, std::vector<MtlMaterial>& materials, std::string* problem)
{
    const std::vector<std::string_view> words = obj_text::Words(line);
    if (words.empty()) return true;
    const std::string_view key = words[0];
    if (key == "newmtl") {
        // The name is the rest of the line and not words[1], so a name with blanks in it stays
        // whole.
        const std::string_view name = obj_text::RestAfter(line, key);
        if (name.empty()) {
            *problem = "newmtl needs a name";
            return false;
        }
        materials.push_back(MtlMaterial{});
        materials.back().name = std::string(name);
        return true;
    }
    static const char* const kRead[] = {"Ka", "Kd", "Ks", "Ke", "Ns", "d", "Tr", "map_Kd"};
    // Unknown keywords are passed over before the check for a newmtl, so they may stand anywhere;
    // only the settings read here must belong to a block. A keyword added below must also be added
    // to this list, or its branch is never reached.
    if (std::find(std::begin(kRead), std::end(kRead), key) == std::end(kRead)) return true;
    if (materials.empty()) {
        *problem = std::string(key) + " comes before any newmtl";
        return false;
    }
    // Settings apply to the latest newmtl. The reference holds because nothing is added to the
    // vector during the rest of this call.
    MtlMaterial& m = materials.back();
    if (key == "Ka") return ReadColor(words, m.ambient, problem);
    if (key == "Kd") return ReadColor(words, m.diffuse, problem);
    if (key == "Ks") return ReadColor(words, m.specular, problem);
    if (key == "Ke") return ReadColor(words, m.emission, problem);
    if (key == "Ns") return ReadOne(words, &m.shininess, problem);
    if (key == "map_Kd") return ReadTexture(line, words, &m.texture, problem);
    float value = 0;
    // Only d and Tr get this far. Both are parsed before the choice between them, so a bad Tr is
    // refused even when d has already been given.
    if (!ReadOne(words, &value, problem)) return false;
    if (key == "d") {
        m.dissolve = value;
        // Makes the result independent of the order: d overwrites an earlier Tr, and a later Tr is
        // ignored. "Tr 0.25" alone gives a dissolve of 0.75.
        m.haveDissolve = true;
    } else if (!m.haveDissolve) {
        m.dissolve = 1 - value; // Tr
    }
    return true;
}

} // namespace

bool ImportMtl(const std::string& path, const std::string& name, MaterialFileData* material, std::string* error)
{
    const std::optional<std::vector<uint8_t>> bytes = tool_files::ReadWholeFile(path);
    if (!bytes) {
        *error = "cannot read \"" + path + "\"";
        return false;
    }
    // A view into `bytes`, which lives until ParseMtl returns; the names kept from the text are
    // copied into strings.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return ParseMtl(text, path, name, material, error);
}

bool ParseMtl(std::string_view text, const std::string& path, const std::string& name, MaterialFileData* material,
              std::string* error)
{
    std::vector<MtlMaterial> materials;
    std::string problem;
    // The whole file is read before a material is chosen, so a bad line in any block fails the
    // import, even when another block was asked for.
    const bool read = obj_text::ForEachLine(text, [&](size_t number, std::string_view line) {
        if (ReadLine(line, materials, &problem)) return true;
        *error = obj_text::At(path, number, problem);
        return false;
    });
    if (!read) return false;
    if (materials.empty()) {
        *error = path + ": no material (newmtl) in the file";
        return false;
    }
    const MtlMaterial* chosen = nullptr;
    if (!name.empty()) {
        // Names must match exactly, and of two blocks with the same name the first is taken.
        for (const MtlMaterial& m : materials) {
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
        for (const MtlMaterial& m : materials) names += (names.empty() ? "" : ", ") + m.name;
        *error = path + ": " + std::to_string(materials.size()) + " materials (" + names + "); choose one with --name";
        return false;
    }

    MaterialFileData& d = *material;
    // Reached only once a material is chosen, so a failed import leaves the caller's material
    // untouched. The reset clears old values, including settings that MTL does not supply here.
    d = MaterialFileData{};
    d.ambient = ToRgb(chosen->ambient);
    d.diffuse = ToRgb(chosen->diffuse);
    d.specular = ToRgb(chosen->specular);
    d.emission = ToRgb(chosen->emission);
    // Ns 250 becomes 0.25, and 1000 or more becomes 1.
    d.shininess = Clamp01(chosen->shininess / 1000.0);
    d.opacity = Clamp01(chosen->dissolve);
    // Uses the clamped opacity, so a dissolve above 1 counts as opaque.
    d.transparent = d.opacity < 1.0f ? 1 : 0;
    if (!chosen->texture.empty()) {
        d.hasTexture = true;
        d.textureName = chosen->texture;
    }
    return true;
}
