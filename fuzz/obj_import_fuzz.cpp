// kelc's OBJ and MTL readers on arbitrary text. Beyond not crashing, what an
// accepted file gives is checked: every corner names a vertex (and a normal,
// when corner normals are kept), the tables fit the mesh file writer, and a
// refusal says which line of the file is wrong.
#include "mtl_import.h"
#include "obj_import.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

// A refusal that starts "PATH:LINE: " names a line the file has.
void RequireFileLine(const std::string& error, const std::string& path, std::string_view text)
{
    const size_t at = path.size() + 1;
    if (error.compare(0, at, path + ":") != 0 || at >= error.size() ||
        !std::isdigit(static_cast<unsigned char>(error[at]))) {
        return;
    }
    const size_t line = std::strtoul(error.c_str() + at, nullptr, 10);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    Require(line >= 1 && line <= lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    MeshFileData mesh;
    std::string error;
    if (ParseObj(text, "t.obj", &mesh, &error)) {
        Require(!mesh.corners.empty() && mesh.corners.size() % 3 == 0);
        Require(mesh.texCoords.empty() || mesh.texCoords.size() == mesh.corners.size());
        for (const MeshFileData::Corner& corner : mesh.corners) {
            Require(corner.vertex < mesh.vertices.size());
            Require(!mesh.hasCornerNormals || corner.normal < mesh.normals.size());
        }
        std::vector<uint8_t> bytes;
        std::string fault;
        Require(WriteMeshFile(mesh, &bytes, &fault));
    } else {
        RequireFileLine(error, "t.obj", text);
    }

    MaterialFileData material;
    error.clear();
    if (!ParseMtl(text, "t.mtl", "", &material, &error)) {
        RequireFileLine(error, "t.mtl", text);
    } else {
        Require(material.opacity >= 0 && material.opacity <= 1);
        Require(material.shininess >= 0 && material.shininess <= 1);
    }
    return 0;
}
