// Parsing the material description; see material_description.h.
#include "material_description.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Reads a material description, one setting to a line, into a MaterialFileData.
// ParseMaterialDescription cuts the text into lines, Tokenize splits a line into words and quoted
// names, and ParseLine picks the setting by the first token and checks the rest. The token
// remembers whether it was quoted, because yes, no, - and colours count only when bare. The
// helpers report just the problem, and ParseMaterialDescription puts the file name and line number
// in front. The first problem ends the parse, with the settings read so far left in the material.
struct Token {
    std::string text;
    bool quoted = false;
};

// Gives -1 for anything but a hex digit; StartsColor counts digits by that sign.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c)
{
    // The cast matters: isspace is undefined for a negative char, which bytes from 0x80 up can be.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A '#' starts a colour when six hex digits and a blank or the line's end
// follow; anything else is a comment.
bool StartsColor(const std::string& line, size_t i)
{
    size_t n = 0;
    while (i + 1 + n < line.size() && HexValue(line[i + 1 + n]) >= 0) ++n;
    // "#FF8800" passes. "#FF88001" has seven digits and "#FF8800x" no blank after the sixth, so
    // both are comments. "#facade" is a colour, while "# facade" is not.
    return n == 6 && (i + 7 == line.size() || IsBlank(line[i + 7]));
}

bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if ((c == '/' && i + 1 < line.size() && line[i + 1] == '/') || (c == '#' && !StartsColor(line, i))) {
            // Comments are recognized only where a token could start. In "0//x" the slashes belong
            // to the word, since a word runs to the next blank.
            break;
        } else if (c == '"') {
            Token token{"", true};
            ++i;
            // \\ and \" stand for themselves; any other escape is refused
            // rather than dropping its backslash from a Windows-style name.
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\0') {
                    *error = "a quoted name cannot hold a NUL byte";
                    return false;
                }
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char escaped = line[i + 1];
                    if (escaped != '\\' && escaped != '"') {
                        *error = std::string("unknown escape \\") + escaped +
                                 " in the quoted name (write \\\\ for a backslash)";
                        return false;
                    }
                    // Steps onto the escaped character, which is then appended as plain text. An
                    // escaped quote is thus passed over before the loop can take it for the
                    // closing one.
                    ++i;
                } else if (line[i] == '\\') {
                    i = line.size(); // a backslash at the end: no closing quote
                    break;
                }
                token.text += line[i++];
            }
            // With a closing quote i stands on it, inside the line; at the line's end there was
            // none.
            if (i >= line.size()) {
                *error = "the quoted name has no closing \"";
                return false;
            }
            ++i;
            tokens->push_back(token);
        } else {
            Token token;
            while (i < line.size() && !IsBlank(line[i])) token.text += line[i++];
            tokens->push_back(token);
        }
    }
    return true;
}

bool ParseUnit(const std::string& text, float* value)
{
    // strtod reads nothing from an empty text, yet the tests below would let it through as 0. An
    // empty quoted name can get this far.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Refuses values out of double's range, trailing characters as in "0.5x", and "nan", which
    // strtod accepts and the comparisons with 0 and 1 would not catch.
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1) return false;
    *value = static_cast<float>(v);
    return true;
}

uint8_t ToByte(float unit)
{
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128, where a plain cast would give 127.
    // The value must lie from 0 to 1, as ParseUnit ensures, to fit a byte.
    return static_cast<uint8_t>(std::lround(unit * 255.0f));
}

bool ParseColor(const std::vector<Token>& t, MaterialFileData::Rgb* color, std::string* error)
{
    // Tokenize lets a bare word start with '#' only if StartsColor agreed, so the six characters
    // after it are hex digits and HexValue cannot give -1 here. "#FF8000" becomes 255, 128, 0.
    if (t.size() == 2 && t[1].text.size() == 7 && t[1].text[0] == '#' && !t[1].quoted) {
        const std::string& h = t[1].text;
        color->r = static_cast<uint8_t>(HexValue(h[1]) * 16 + HexValue(h[2]));
        color->g = static_cast<uint8_t>(HexValue(h[3]) * 16 + HexValue(h[4]));
        color->b = static_cast<uint8_t>(HexValue(h[5]) * 16 + HexValue(h[6]));
        return true;
    }
    float v[3];
    if (t.size() != 4 || !ParseUnit(t[1].text, &v[0]) || !ParseUnit(t[2].text, &v[1]) || !ParseUnit(t[3].text, &v[2])) {
        *error = t[0].text + " needs three numbers from 0 to 1 or #RRGGBB";
        return false;
    }
    *color = MaterialFileData::Rgb{ToByte(v[0]), ToByte(v[1]), ToByte(v[2])};
    return true;
}

// "two-sided" alone or with yes / no.
bool ParseFlag(const std::vector<Token>& t, uint32_t* flag, std::string* error)
{
    if (t.size() == 1 || (t.size() == 2 && t[1].text == "yes" && !t[1].quoted)) {
        *flag = 1;
        return true;
    }
    if (t.size() == 2 && t[1].text == "no" && !t[1].quoted) {
        *flag = 0;
        return true;
    }
    *error = t[0].text + " takes nothing, yes or no";
    return false;
}

bool ParseLine(const std::vector<Token>& t, MaterialFileData* m, std::string* error)
{
    const std::string& key = t[0].text;
    if (key == "ambient") return ParseColor(t, &m->ambient, error);
    if (key == "diffuse") return ParseColor(t, &m->diffuse, error);
    if (key == "specular") return ParseColor(t, &m->specular, error);
    if (key == "emission") return ParseColor(t, &m->emission, error);
    if (key == "shininess" || key == "opacity") {
        if (t.size() != 2 || !ParseUnit(t[1].text, key == "shininess" ? &m->shininess : &m->opacity)) {
            *error = key + " needs one number from 0 to 1";
            return false;
        }
        return true;
    }
    if (key == "two-sided") return ParseFlag(t, &m->twoSided, error);
    if (key == "transparent") return ParseFlag(t, &m->transparent, error);
    if (key == "flat" || key == "smooth") {
        if (t.size() != 1) {
            *error = key + " takes nothing";
            return false;
        }
        m->shading = key == "flat" ? material_file::kShadingFlat : 0;
        return true;
    }
    if (key == "texture") {
        // Only a bare - removes the texture; a quoted "-" is a texture of that name.
        if (t.size() == 2 && !t[1].quoted && t[1].text == "-") {
            m->hasTexture = false;
            m->textureName.clear();
            return true;
        }
        if (t.size() != 2 || !t[1].quoted || t[1].text.empty()) {
            *error = "texture needs a quoted, non-empty name (or - for none)";
            return false;
        }
        m->hasTexture = true;
        m->textureName = t[1].text;
        return true;
    }
    *error = "unknown setting \"" + key + "\"";
    return false;
}

} // namespace

bool ParseMaterialDescription(const std::string& text, const std::string& fileName, MaterialFileData* material,
                              std::string* error)
{
    *material = MaterialFileData{};
    // flat and smooth are one setting: the shading.
    std::map<std::string, int> seen;
    size_t start = 0;
    // The end position itself is allowed, so a text ending in a line break yields one more, empty
    // line, which is skipped. An empty text leaves the default material and succeeds.
    for (int lineNumber = 1; start <= text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        std::vector<Token> tokens;
        std::string problem;
        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        if (!Tokenize(line, &tokens, &problem)) {
            *error = where + problem;
            return false;
        }
        if (tokens.empty()) continue;
        // ParseLine looks only at the text of the first token, so without this test a quoted
        // "flat" would pass as the setting.
        if (tokens[0].quoted) {
            *error = where + "a line starts with a setting, not a quoted name";
            return false;
        }
        const std::string setting = tokens[0].text == "smooth" ? "flat" : tokens[0].text;
        if (!ParseLine(tokens, material, &problem)) {
            *error = where + problem;
            return false;
        }
        // Comes after ParseLine, so an unknown setting is reported as unknown even when repeated.
        // emplace keeps the earlier entry, whose line number the message needs. By now the
        // repeated value is already in the material, so a caller must not use it after a failure.
        const auto [first, added] = seen.emplace(setting, lineNumber);
        if (!added) {
            *error = where + (setting == "flat" ? std::string("the shading") : tokens[0].text) +
                     " is given twice (first on line " + std::to_string(first->second) + ")";
            return false;
        }
    }
    return true;
}
