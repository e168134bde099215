// kelc: the content compiler. Makes mesh files from Wavefront OBJ files or
// built-in shapes, material files from descriptions or MTL files
// (material_command.h), texture files from PNG and JPEG images
// (texture_command.h), and prints all three readably.
//
//   kelc mesh IN.obj -o OUT.mesh [options]
//   kelc mesh --primitive SHAPE [shape parameters] -o OUT.mesh [options]
//   kelc material IN -o OUT [--name NEWMTL]
//   kelc texture IMAGE -o OUT [options]      (see texture_command.h)
//   kelc import MODEL -o DIR [options]    (see import_command.h)
//   kelc dump FILE
//
// Options: --material NAME, --weld TOL, --flat-mirror, --face-normals,
// --vertex-normals, --color R,G,B. With --vertex-normals the file carries no
// normals of its own: the engine sums face normals per vertex after the weld
// and each corner's normal follows its vertex. The sums need the face
// normals, so --vertex-normals sets --face-normals too. The box in the header is the
// one around the vertices.
//
// Output files are written whole or not at all (temporary file and rename).
// Errors go to standard error with exit status 1; a wrong command line exits
// with status 2.
#include "atomic_file.h"
#include "file_identity.h"
#include "import_command.h"
#include "kel/message_text.h"
#include "material_command.h"
#include "mesh_dump.h"
#include "obj_import.h"
#include "primitives.h"
#include "read_file.h"
#include "texture_command.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: kelc mesh IN.obj -o OUT.mesh [--material NAME] [--weld TOL] [--flat-mirror]\n"
                      "                 [--face-normals] [--vertex-normals] [--color R,G,B]\n"
                      "       kelc mesh --primitive cube|sphere|torus|plane|cylinder [--size S] [--radius R]\n"
                      "                 [--tube R] [--height H] [--segments N] [--rings N] [--sides N]\n"
                      "                 -o OUT.mesh [options as above]\n"
                      "       kelc material IN -o OUT [--name NEWMTL]\n"
                      "       kelc texture IMAGE|--frames IMAGE...|--cube IMAGE x6|--dynamic -o OUT [options]\n"
                      "       kelc import MODEL -o DIR [--name NAME] [--scale S] [--length TICKS] [--camera N]\n"
                      "       kelc dump FILE\n";

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n%s", EscapeForMessage(problem).c_str(), kUsage);
    return 2;
}

int Fail(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n", EscapeForMessage(problem).c_str());
    return 1;
}

bool ParseNumber(const std::string& text, double* value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(*value);
}

bool ParseColor(const std::string& text, uint8_t color[3])
{
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t comma = text.find(',', start);
        if ((i < 2) != (comma != std::string::npos)) {
            return false;
        }
        std::string part = text.substr(start, i < 2 ? comma - start : std::string::npos);
        double value = 0;
        if (!ParseNumber(part, &value) || value < 0 || value > 255 || value != std::floor(value)) {
            return false;
        }
        color[i] = static_cast<uint8_t>(value);
        start = comma + 1;
    }
    return true;
}

int Mesh(const std::vector<std::string>& args)
{
    std::string input, output, primitive, material;
    bool havePrimitive = false, haveMaterial = false, flatMirror = false, faceNormals = false, vertexNormals = false,
         weld = false, haveColor = false;
    double tolerance = 0;
    uint8_t color[3] = {255, 255, 255};
    std::map<std::string, double> params;
    const char* const shapeParams[] = {"size", "radius", "tube", "height", "segments", "rings", "sides"};

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= args.size()) {
                return false;
            }
            *into = args[++i];
            return true;
        };
        std::string text;
        bool isShapeParam = false;
        for (const char* p : shapeParams) {
            isShapeParam = isShapeParam || a == std::string("--") + p;
        }
        if (a == "-o") {
            if (!value(&output)) {
                return Usage("-o needs a file name");
            }
        } else if (a == "--primitive") {
            if (!value(&primitive)) {
                return Usage("--primitive needs a shape");
            }
            havePrimitive = true;
        } else if (isShapeParam) {
            double number = 0;
            if (!value(&text) || !ParseNumber(text, &number)) {
                return Usage(a + " needs a number");
            }
            params[a.substr(2)] = number;
        } else if (a == "--material") {
            if (!value(&material)) {
                return Usage("--material needs a name");
            }
            haveMaterial = true;
        } else if (a == "--weld") {
            if (!value(&text) || !ParseNumber(text, &tolerance) || !(tolerance > 0)) {
                return Usage("--weld needs a tolerance above 0");
            }
            weld = true;
        } else if (a == "--color") {
            if (!value(&text) || !ParseColor(text, color)) {
                return Usage("--color needs R,G,B with each from 0 to 255");
            }
            haveColor = true;
        } else if (a == "--flat-mirror") {
            flatMirror = true;
        } else if (a == "--face-normals") {
            faceNormals = true;
        } else if (a == "--vertex-normals") {
            vertexNormals = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage("more than one input file");
        }
    }
    if (output.empty()) {
        return Usage("no output file (-o OUT.mesh)");
    }
    if (havePrimitive == !input.empty()) {
        return Usage(havePrimitive ? "an input file and --primitive together" : "no input file or --primitive");
    }
    if (!havePrimitive && !params.empty()) {
        return Usage("shape parameters need --primitive");
    }

    if (const std::string same = tool_files::OutputOverInput(output, {input}); !havePrimitive && !same.empty()) {
        return Fail(same);
    }

    MeshFileData mesh;
    std::string error;
    if (havePrimitive) {
        if (!MakePrimitive(primitive, params, &mesh, &error)) {
            return Usage(error);
        }
    } else if (!ImportObj(input, &mesh, &error)) {
        return Fail(error);
    }
    mesh.type = flatMirror ? mesh_file::kTypeFlatMirror : mesh_file::kTypeIndexed;
    mesh.hasMaterial = haveMaterial;
    mesh.materialName = material;
    mesh.weld = weld;
    mesh.weldTolerance = static_cast<float>(tolerance);
    // Without face normals the engine's per-vertex sums would all be zero.
    mesh.computeFaceNormals = faceNormals || vertexNormals;
    mesh.computeVertexNormals = vertexNormals;
    if (vertexNormals) {
        mesh.normals.clear();
        mesh.hasCornerNormals = false;
    }
    if (haveColor) {
        std::copy(color, color + 3, mesh.color);
    }
    BoxOfVertices(&mesh);

    std::vector<uint8_t> bytes;
    if (!WriteMeshFile(mesh, &bytes, &error)) {
        return Fail((havePrimitive ? primitive : input) + ": " + error);
    }
    error = tool_files::WriteFileAtomically(output, bytes);
    if (!error.empty()) {
        return Fail(error);
    }
    return 0;
}

int Dump(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        return Usage("dump takes one file");
    }
    const std::optional<std::vector<uint8_t>> read = tool_files::ReadWholeFile(args[0]);
    if (!read) {
        return Fail("cannot read \"" + args[0] + "\"");
    }
    const std::vector<uint8_t>& bytes = *read;
    if (IsMaterialFileToDump(args[0], bytes)) {
        return DumpMaterial(args[0], bytes);
    }
    if (IsTextureFileToDump(args[0], bytes)) {
        return DumpTexture(args[0], bytes);
    }
    MeshFileData mesh;
    char fault[mesh_file::kFaultSize];
    if (!ReadMeshFile(bytes.data(), bytes.size(), &mesh, fault, sizeof fault)) {
        return Fail("bad mesh file \"" + args[0] + "\": " + fault);
    }
    std::fputs(DumpMeshFile(mesh).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the dump");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage("no command");
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "mesh") {
        return Mesh(args);
    }
    if (command == "material") {
        return MaterialCommand(args);
    }
    if (command == "texture") {
        return TextureCommand(args);
    }
    if (command == "import") {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::fputs(kImportUsage, stdout);
            return 0;
        }
        return ImportCommand(args);
    }
    if (command == "dump") {
        return Dump(args);
    }
    return Usage("unknown command " + command);
}
