// A triangle mesh as the generators build it, written as Wavefront OBJ text
// for kelc to compile. Triangles are wound counter-clockwise seen from the
// side their surface faces; every corner has a texture coordinate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalized(Vec3 v);

struct ObjMesh {
    struct Corner {
        uint32_t vertex; // indices from 0
        uint32_t texCoord;
    };
    std::vector<Vec3> vertices;
    std::vector<double> texCoords; // u, v pairs; v = 0 is the image's top row, as the engine counts
    std::vector<Corner> corners;   // three per triangle

    uint32_t AddVertex(Vec3 v);
    uint32_t AddTexCoord(double u, double v);
    // A triangle whose corners share their vertex's index as texture index.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddTriangle(Corner a, Corner b, Corner c);
    // A quad a b c d (counter-clockwise) as two triangles.
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
};

// The OBJ text: "v", "vt" and "f v/t" lines, numbers printed with %.6g so
// that the same mesh gives the same bytes everywhere. OBJ counts v from the
// image's bottom, so "vt" lines hold 1 - v.
std::string ToObjText(const ObjMesh& mesh, const std::string& comment);
