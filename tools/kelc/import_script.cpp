// The scene script writer; see import_script.h.
#include "import_script.h"

#include <cmath>
#include <cstdio>

namespace {

// Writes an imported scene as script text, one command to a line. WriteSceneScript puts down the
// scene's header and passes each top-level object to ScriptWriter::Object, which calls itself for
// the children. All output is appended to the one string `text` through Line, so the order of
// calls is the order of commands. The commands that set up an object do not name it, so they have
// to stand after its AddObject and before the next one. Number, Quoted, Resource and Color turn
// values into the script's spelling.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", std::isfinite(value) ? value : 0.0);
    return text;
}

// A name for tsbc's "..." strings: printable ASCII, with \ and " escaped.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    // The loop variable is unsigned so that bytes from 0x80 up compare as 128 and more and print
    // as two hex digits. An e-acute in UTF-8 (C3 A9) comes out as \xC3\xA9; a negative char would
    // be widened and print as FFFFFFC3.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A resource of the folder: '.\NAME', taken literally by tsbc.
std::string Resource(const std::string& file)
{
    return "'.\\" + file + "'";
}

std::string Color(const uint8_t c[3])
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c[0], c[1], c[2]);
    return text;
}

class ScriptWriter {
public:
    std::string text;

    void Object(const ImportedObject& o, int depth)
    {
        // Indexed by the number of o.kind, so the order here must follow the values of
        // ImportedObject::Kind.
        static const char* const kTypes[] = {"group", "mesh", "camera", "light"};
        Line(depth, std::string("AddObject ") + kTypes[static_cast<int>(o.kind)] + " " + Quoted(o.name));
        if (o.kind == ImportedObject::Kind::kMesh) Line(depth, "SetObjectString mesh.name " + Resource(o.meshName));
        if (o.background) Line(depth, "SetObjectInt object.background 1");
        if (o.position.x != 0 || o.position.y != 0 || o.position.z != 0) {
            Line(depth, "MoveObject " + Number(o.position.x) + " " + Number(o.position.y) + " " + Number(o.position.z));
        }
        const Quat4& q = o.rotation;
        // An exact comparison: only the quaternion 1 0 0 0 is left out. -1 0 0 0 is the same
        // rotation but still gets its line. W is written first.
        if (q.w != 1 || q.x != 0 || q.y != 0 || q.z != 0) {
            Line(depth, "SetObjectRotation " + Number(q.w) + " " + Number(q.x) + " " + Number(q.y) + " " + Number(q.z));
        }
        if (o.scale.x != 1 || o.scale.y != 1 || o.scale.z != 1) {
            Line(depth, "SetObjectScale " + Number(o.scale.x) + " " + Number(o.scale.y) + " " + Number(o.scale.z));
        }
        if (o.kind == ImportedObject::Kind::kCamera) Camera(o, depth);
        if (o.kind == ImportedObject::Kind::kLight) Light(o, depth);
        for (const ImportedController& c : o.controllers) Controller(c, depth);
        if (!o.children.empty()) {
            Line(depth, "Descend");
            // Children go one level deeper between Descend and Ascend, and each may open a pair of
            // its own. The two must stay balanced, or the objects that follow land at the wrong
            // level of the tree.
            for (const ImportedObject& child : o.children) Object(child, depth + 1);
            Line(depth, "Ascend");
        }
    }

    void Line(int depth, const std::string& line) { text += std::string(4 * depth, ' ') + line + "\n"; }

private:
    void Camera(const ImportedObject& o, int depth)
    {
        Line(depth, "SetObjectFloat camera.fov " + Number(o.fovY));
        Line(depth, "SetObjectFloat camera.near " + Number(o.nearPlane));
        Line(depth, "SetObjectFloat camera.far " + Number(o.farPlane));
        if (!o.targetName.empty()) {
            Line(depth, "SetObjectInt camera.use-target 1");
            Line(depth, "SetObjectString camera.target " + Quoted(o.targetName));
        }
    }

    void Light(const ImportedObject& o, int depth)
    {
        static const char* const kKinds[] = {"directional", "point", "spot"};
        // lightKind is used as an index and must be 0, 1 or 2; the tests below rely on the same
        // numbers, with 0 directional and 2 spot.
        Line(depth, std::string("SetObjectInt light.kind ") + kKinds[o.lightKind]);
        Line(depth, "SetObjectInt light.diffuse " + Color(o.color));
        Line(depth, "SetObjectInt light.specular " + Color(o.color));
        if (o.lightKind != 0) {
            Line(depth, "SetObjectFloat light.constant-attenuation " + Number(o.constantAttenuation));
            Line(depth, "SetObjectFloat light.linear-attenuation " + Number(o.linearAttenuation));
            Line(depth, "SetObjectFloat light.quadratic-attenuation " + Number(o.quadraticAttenuation));
        }
        if (o.lightKind == 2) {
            Line(depth, "SetObjectFloat light.spot-cutoff " + Number(o.spotCutoff));
            Line(depth, "SetObjectFloat light.spot-exponent " + Number(o.spotExponent));
        }
        // Sent after the light's kind, colours, attenuation and cone, so these are set by the time
        // the message comes.
        Line(depth, "SendObjectMessage register-light");
    }

    void Controller(const ImportedController& c, int depth)
    {
        Line(depth, "Controller " + c.slot + " " + c.type);
        Line(depth, "Keys " + c.slot);
        for (const std::vector<double>& row : c.rows) {
            // The first value of a row is written as a whole number, its fraction cut off (12.9
            // gives 12); the others go through Number. A row must therefore hold at least one
            // value.
            std::string line = std::to_string(static_cast<long long>(row[0]));
            for (size_t i = 1; i < row.size(); ++i) line += " " + Number(row[i]);
            Line(depth + 1, line);
        }
        Line(depth, "End");
    }
};

} // namespace

std::string WriteSceneScript(const ImportedScene& scene, const std::string& source)
{
    ScriptWriter w;
    std::string from;
    for (unsigned char c : source) from += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    w.Line(0, "# Imported by kelc import from " + from);
    w.Line(0, "CreateScene " + Quoted(scene.name));
    w.Line(0, "SetSceneStart 0");
    w.Line(0, "SetSceneLength " + std::to_string(scene.length));
    w.Line(0, "SetSceneAmbient " + Color(scene.ambient));
    for (const ImportedObject& o : scene.objects) {
        w.Line(0, "");
        w.Object(o, 0);
    }
    return w.text;
}
