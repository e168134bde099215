/*
 * Collects a mesh in three flat arrays and prints them as OBJ text. Vertices and texture
 * coordinates are appended first and give back indices, which the triangle calls then store
 * without checking them, three corners at a time. Those indices are array positions, so entries
 * must not be removed or reordered before ToObjText walks the arrays.
 */
#include "obj_mesh.h"

#include <cmath>
#include <cstdio>

Vec3 Normalized(Vec3 v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1 / length) : Vec3{0, 0, 0};
}

uint32_t ObjMesh::AddVertex(Vec3 v)
{
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
}

uint32_t ObjMesh::AddTexCoord(double u, double v)
{
    // Two doubles make one entry, so the index is half the size less one: after the second pair
    // the size is 4 and the result 1.
    texCoords.push_back(u);
    texCoords.push_back(v);
    return static_cast<uint32_t>(texCoords.size() / 2 - 1);
}

void ObjMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    // Holds only while texture coordinates are added one for one with the vertices, in the same
    // order.
    AddTriangle({a, a}, {b, b}, {c, c});
}

void ObjMesh::AddTriangle(Corner a, Corner b, Corner c)
{
    corners.push_back(a);
    corners.push_back(b);
    corners.push_back(c);
}

void ObjMesh::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

namespace {

// -0 prints as "0" so that mirrored shapes do not differ in text only.
void AppendNumber(std::string* text, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %.6g", value == 0 ? 0.0 : value);
    *text += buffer;
}

} // namespace

std::string ToObjText(const ObjMesh& mesh, const std::string& comment)
{
    std::string text = "# " + comment + "\n";
    for (const Vec3& v : mesh.vertices) {
        text += "v";
        AppendNumber(&text, v.x);
        AppendNumber(&text, v.y);
        AppendNumber(&text, v.z);
        text += "\n";
    }
    for (size_t i = 0; i + 1 < mesh.texCoords.size(); i += 2) {
        text += "vt";
        AppendNumber(&text, mesh.texCoords[i]);
        AppendNumber(&text, 1 - mesh.texCoords[i + 1]);
        text += "\n";
    }
    for (size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
        text += "f";
        for (size_t c = 0; c < 3; ++c) {
            // OBJ counts from 1, so the corner {0, 4} prints as "1/5".
            text += " " + std::to_string(mesh.corners[i + c].vertex + 1) + "/" +
                    std::to_string(mesh.corners[i + c].texCoord + 1);
        }
        text += "\n";
    }
    return text;
}
