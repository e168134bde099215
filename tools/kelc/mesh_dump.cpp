// Readable mesh files, and the box from the vertices; see mesh_dump.h.
#include "mesh_dump.h"

#include <algorithm>
#include <cstdio>

namespace {

// %g keeps six significant digits, so 0.1234567 prints as 0.123457; unlike the material dump's
// numbers, these may not read back as the same float.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Triple(Float3 v)
{
    return Number(v.x) + "," + Number(v.y) + "," + Number(v.z);
}

const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

} // namespace

std::string DumpMeshFile(const MeshFileData& m)
{
    // A type that is neither indexed nor flat-mirror is called no-geometry; the raw number is
    // printed beside the word, so an unexpected value still shows.
    const char* kind = m.type == mesh_file::kTypeIndexed      ? "indexed"
                       : m.type == mesh_file::kTypeFlatMirror ? "flat-mirror"
                                                              : "no-geometry";
    std::string out;
    out += "type " + std::to_string(m.type) + " " + kind + "\n";
    out += "vertices " + std::to_string(m.vertices.size()) + "\n";
    out += "normals " + std::to_string(m.normals.size()) + "\n";
    out += "faces " + std::to_string(m.FaceCount()) + "\n";
    out += std::string("corner normals ") + YesNo(m.hasCornerNormals) + "\n";
    // Tells whether the table holds anything, while the compute lines further down print separate
    // flags; the two can differ.
    out += std::string("face normals ") + YesNo(!m.faceNormals.empty()) + "\n";
    out += std::string("texture coordinates ") + YesNo(!m.texCoords.empty()) + "\n";
    out += m.hasMaterial ? "material \"" + m.materialName + "\"\n" : std::string("material -\n");
    out += m.weld ? "weld " + Number(m.weldTolerance) + "\n" : std::string("weld no\n");
    out += std::string("compute face normals ") + YesNo(m.computeFaceNormals) + "\n";
    out += std::string("compute vertex normals ") + YesNo(m.computeVertexNormals) + "\n";
    out += "color " + std::to_string(m.color[0]) + "," + std::to_string(m.color[1]) + "," + std::to_string(m.color[2]) +
           "\n";
    out += "box " + Triple(m.boxMin) + " " + Triple(m.boxMax) + "\n";
    return out;
}

void BoxOfVertices(MeshFileData* m)
{
    // Without this return the code below would read vertices[0] of an empty table.
    if (m->vertices.empty()) {
        m->boxMin = m->boxMax = Float3{0, 0, 0};
        return;
    }
    // Starts from a real vertex, not from zero: with x running from 2 to 5, a zero start would
    // give a box from 0 to 5. Vertices that no corner names count too.
    Float3 lo = m->vertices[0], hi = m->vertices[0];
    for (const Float3& v : m->vertices) {
        lo = Float3{std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = Float3{std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    m->boxMin = lo;
    m->boxMax = hi;
}
