// The mesh file format: one reader and one writer, shared by the engine's
// loader and the kelc content compiler, so the compiler cannot write what the
// engine cannot read.
//
// Layout (little-endian, packed, offsets counted from the file's first byte):
//
//   0   8  not read             45  4  material name offset (NUL-terminated)
//   8   1  type: 1 indexed,     49  1  weld flag
//          2 flat mirror,       50  4  weld tolerance (float)
//          other: no geometry   54  1  compute face normals
//   9   4  vertex count (i32)   55  1  compute vertex normals
//  13   4  vertex offset        56  4  colour bytes r, g, b (byte 59 unused)
//  17   4  normal count (i32)   60 12  box minimum (3 floats)
//  21   4  normal offset        72 12  box maximum (3 floats)
//  25   4  face count (i32)
//  29   4  corner vertex index offset (face count x 3 u32)
//  33   4  corner normal index offset (face count x 3 u32)
//  37   4  face normal offset (face count x 3 floats)
//  41   4  corner texture coordinate offset (face count x 3 x 2 floats)
//
// A count of zero or less means no table; an offset of 0 means an optional
// table is absent. Arrays lie after the 84-byte header.
//
// Mesh files are outside input. CheckMeshFile proves, before anything is read,
// that every table the loader reads lies inside the file, that the material
// name ends inside it, and that every corner names a vertex (and, when the
// file has normals, a normal) inside its array. After a successful check the
// Read* helpers may be used at any offset the layout gives. Faults are told
// as text ("face 12 names vertex 9000 of 400") in a caller's buffer, so the
// check allocates nothing.
//
// Everything here is pure: no engine state, no threads, no allocation in the
// check.
#pragma once

#include "kel/math/float3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mesh_file {

constexpr uint32_t kHeaderSize = 84;
constexpr uint32_t kTypeOffset = 8;
constexpr uint32_t kVertexCountOffset = 9;
constexpr uint32_t kVertexOffsetOffset = 13;
constexpr uint32_t kNormalCountOffset = 17;
constexpr uint32_t kNormalOffsetOffset = 21;
constexpr uint32_t kFaceCountOffset = 25;
constexpr uint32_t kCornerVertexOffsetOffset = 29;
constexpr uint32_t kCornerNormalOffsetOffset = 33;
constexpr uint32_t kFaceNormalOffsetOffset = 37;
constexpr uint32_t kTexCoordOffsetOffset = 41;
constexpr uint32_t kMaterialOffsetOffset = 45;
constexpr uint32_t kWeldFlagOffset = 49;
constexpr uint32_t kWeldToleranceOffset = 50;
constexpr uint32_t kFaceNormalFlagOffset = 54;
constexpr uint32_t kVertexNormalFlagOffset = 55;
constexpr uint32_t kColorOffset = 56;
constexpr uint32_t kBoxMinOffset = 60;
constexpr uint32_t kBoxMaxOffset = 72;

constexpr uint8_t kTypeIndexed = 1;
constexpr uint8_t kTypeFlatMirror = 2;

// Room for any fault text CheckMeshFile writes.
constexpr size_t kFaultSize = 128;

} // namespace mesh_file

// The header as stored; counts are the file's signed values.
struct MeshFileLayout {
    uint8_t type = 0;
    int32_t vertexCount = 0;
    uint32_t vertexOffset = 0;
    int32_t normalCount = 0;
    uint32_t normalOffset = 0;
    int32_t faceCount = 0;
    uint32_t cornerVertexOffset = 0;
    uint32_t cornerNormalOffset = 0;
    uint32_t faceNormalOffset = 0;
    uint32_t texCoordOffset = 0;
    uint32_t materialOffset = 0;
    uint8_t weld = 0;
    float weldTolerance = 0;
    uint8_t computeFaceNormals = 0;
    uint8_t computeVertexNormals = 0;
    uint8_t color[3] = {0, 0, 0};
    Float3 boxMin{0, 0, 0};
    Float3 boxMax{0, 0, 0};

    // The number of elements the loader takes from each table (0 if absent).
    uint32_t Vertices() const { return vertexCount > 0 ? static_cast<uint32_t>(vertexCount) : 0; }
    uint32_t Normals() const { return normalOffset != 0 && normalCount > 0 ? static_cast<uint32_t>(normalCount) : 0; }
    uint32_t Faces() const { return faceCount > 0 ? static_cast<uint32_t>(faceCount) : 0; }
};

// Reads the header and checks every table the loader reads against `size`.
// True when the file is sound; else false with the fault in `fault`
// (kFaultSize bytes at most, NUL-terminated). The type byte is not judged:
// a file of any type with a sound layout passes.
bool CheckMeshFile(const uint8_t* bytes, size_t size, MeshFileLayout* layout, char* fault, size_t faultSize);

// Little-endian reads at a byte offset (no alignment needed, no checks).
uint32_t ReadMeshU32(const uint8_t* bytes, size_t offset);
float ReadMeshFloat(const uint8_t* bytes, size_t offset);
Float3 ReadMeshFloat3(const uint8_t* bytes, size_t offset);

// A whole mesh file as plain tables, for writing and for tools that read one.
struct MeshFileData {
    struct Corner {
        uint32_t vertex = 0;
        uint32_t normal = 0;
    };
    struct TexCoord {
        float u = 0, v = 0;
    };

    uint8_t type = mesh_file::kTypeIndexed;
    std::vector<Float3> vertices;
    std::vector<Float3> normals;     // written when not empty
    std::vector<Corner> corners;     // 3 per face
    bool hasCornerNormals = false;   // write Corner::normal
    std::vector<Float3> faceNormals; // one per face when not empty
    std::vector<TexCoord> texCoords; // one per corner when not empty
    bool hasMaterial = false;
    std::string materialName;
    bool weld = false;
    float weldTolerance = 0;
    bool computeFaceNormals = false;
    bool computeVertexNormals = false;
    uint8_t color[3] = {255, 255, 255};
    Float3 boxMin{0, 0, 0};
    Float3 boxMax{0, 0, 0};

    uint32_t FaceCount() const { return static_cast<uint32_t>(corners.size() / 3); }
};

// Checks and decodes a file into *data, every field of which it sets (the
// tables keep their storage for the next file). A table the file does not
// have stays empty (and its has-flag false).
bool ReadMeshFile(const uint8_t* bytes, size_t size, MeshFileData* data, char* fault, size_t faultSize);

// The file's bytes: header, then vertices, normals, corner vertex indices,
// corner normal indices, face normals, texture coordinates and the material
// name. False with a fault when the tables do not fit the format (a corner
// count that is not a multiple of 3, face normals or texture coordinates
// whose count does not match the faces, an index outside its array, more
// than 2^31 - 1 elements, or a file past 4 GiB).
bool WriteMeshFile(const MeshFileData& data, std::vector<uint8_t>* bytes, std::string* fault);
