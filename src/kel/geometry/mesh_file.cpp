// Reading and writing mesh files; see mesh_file.h.
#include "kel/geometry/mesh_file.h"

#include "kel/file_bytes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace mesh_file;

namespace {

// A table of `count` elements of `elementSize` bytes at `offset`: inside the
// file and after the header. 64-bit sums, so no count can wrap.
bool TableFits(size_t size, uint32_t offset, uint64_t count, uint64_t elementSize)
{
    // This applies to empty tables too. CheckMeshFile passes a zero count here when a file without
    // faces still gives a non-zero offset for a per-face table, and that offset must then lie
    // between the header's end and the file's end.
    if (offset < kHeaderSize) {
        return false;
    }
    // A table may end exactly at the last byte: 10 elements of 12 bytes at offset 1000 need a file
    // of at least 1120 bytes.
    return static_cast<uint64_t>(offset) + count * elementSize <= size;
}

// Writes 12 bytes in place and never grows `out`, so the caller reserves the room first.
void PutFloat3(std::vector<uint8_t>& out, size_t at, Float3 value)
{
    PutFileFloat(out, at, value.x);
    PutFileFloat(out, at + 4, value.y);
    PutFileFloat(out, at + 8, value.z);
}

// Appends `bytes` zero bytes and returns where they start.
size_t Reserve(std::vector<uint8_t>& out, size_t bytes)
{
    // The result is a position, not a pointer, because a later resize may move the storage. As
    // `out` starts with the header, the position is also the file offset that the header field
    // needs.
    size_t at = out.size();
    out.resize(at + bytes, 0);
    return at;
}

} // namespace

// No bounds check here: all four bytes from `offset` must exist. CheckMeshFile establishes that
// for the header and for each table before reading from it.
uint32_t ReadMeshU32(const uint8_t* bytes, size_t offset)
{
    return ReadFileU32(bytes, offset);
}

float ReadMeshFloat(const uint8_t* bytes, size_t offset)
{
    return ReadFileFloat(bytes, offset);
}

Float3 ReadMeshFloat3(const uint8_t* bytes, size_t offset)
{
    return Float3{ReadMeshFloat(bytes, offset), ReadMeshFloat(bytes, offset + 4), ReadMeshFloat(bytes, offset + 8)};
}

// Checks go from the outside in: header length, then table ranges, then the indices inside the
// tables, so each step reads only bytes an earlier step has covered. `layout` must not be null. It
// is filled as soon as the header fits, so after a false return it may hold values that failed a
// check; a file that is too short leaves it untouched.
bool CheckMeshFile(const uint8_t* bytes, size_t size, MeshFileLayout* layout, char* fault, size_t faultSize)
{
    if (bytes == nullptr || size < kHeaderSize) {
        return FileFault(fault, faultSize, "%zu bytes, shorter than the %u-byte header", bytes ? size : 0, kHeaderSize);
    }
    MeshFileLayout& l = *layout;
    l.type = bytes[kTypeOffset];
    // The layout keeps the three counts signed, but the range checks below work on the unsigned
    // values that Vertices(), Normals() and Faces() return.
    l.vertexCount = static_cast<int32_t>(ReadMeshU32(bytes, kVertexCountOffset));
    l.vertexOffset = ReadMeshU32(bytes, kVertexOffsetOffset);
    l.normalCount = static_cast<int32_t>(ReadMeshU32(bytes, kNormalCountOffset));
    l.normalOffset = ReadMeshU32(bytes, kNormalOffsetOffset);
    l.faceCount = static_cast<int32_t>(ReadMeshU32(bytes, kFaceCountOffset));
    l.cornerVertexOffset = ReadMeshU32(bytes, kCornerVertexOffsetOffset);
    l.cornerNormalOffset = ReadMeshU32(bytes, kCornerNormalOffsetOffset);
    l.faceNormalOffset = ReadMeshU32(bytes, kFaceNormalOffsetOffset);
    l.texCoordOffset = ReadMeshU32(bytes, kTexCoordOffsetOffset);
    l.materialOffset = ReadMeshU32(bytes, kMaterialOffsetOffset);
    l.weld = bytes[kWeldFlagOffset];
    l.weldTolerance = ReadMeshFloat(bytes, kWeldToleranceOffset);
    l.computeFaceNormals = bytes[kFaceNormalFlagOffset];
    l.computeVertexNormals = bytes[kVertexNormalFlagOffset];
    l.color[0] = bytes[kColorOffset];
    l.color[1] = bytes[kColorOffset + 1];
    l.color[2] = bytes[kColorOffset + 2];
    l.boxMin = ReadMeshFloat3(bytes, kBoxMinOffset);
    l.boxMax = ReadMeshFloat3(bytes, kBoxMaxOffset);

    const uint32_t vertices = l.Vertices();
    const uint32_t normals = l.Normals();
    const uint32_t faces = l.Faces();
    // The offset of an empty table is not looked at, so the zero that WriteMeshFile leaves there
    // for a mesh without vertices is accepted.
    if (vertices > 0 && !TableFits(size, l.vertexOffset, vertices, 12)) {
        return FileFault(fault, faultSize, "%u vertices at offset %u do not lie inside its %zu bytes after the header",
                         vertices, l.vertexOffset, size);
    }
    if (normals > 0 && !TableFits(size, l.normalOffset, normals, 12)) {
        return FileFault(fault, faultSize, "%u normals at offset %u do not lie inside its %zu bytes after the header",
                         normals, l.normalOffset, size);
    }
    // `elementSize` is bytes per face, not per corner: three 4-byte indices or one three-float
    // normal make 12, and three corners of two floats make 24.
    struct FaceTable {
        uint32_t offset;
        uint64_t elementSize;
        const char* what;
    };
    const FaceTable tables[] = {
        {l.cornerVertexOffset, 12, "corner vertex indices"},
        {l.cornerNormalOffset, 12, "corner normal indices"},
        {l.faceNormalOffset, 12, "face normals"},
        {l.texCoordOffset, 24, "texture coordinates"},
    };
    // For the three optional tables a zero offset means the table is absent. A non-zero one is
    // range-checked even when there are no faces, because ReadMeshFile decides by the offset alone
    // whether to use the table.
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; ++t) {
        // Only the vertex indices are read without looking at their offset.
        bool read = t == 0 ? faces > 0 : tables[t].offset != 0;
        if (read && !TableFits(size, tables[t].offset, faces, tables[t].elementSize)) {
            return FileFault(fault, faultSize,
                             "%s of %u faces at offset %u do not lie inside its %zu bytes after the header",
                             tables[t].what, faces, tables[t].offset, size);
        }
    }
    if (l.materialOffset != 0) {
        // An offset equal to the size is refused as well, since even an empty name needs one byte
        // for its terminator.
        if (l.materialOffset < kHeaderSize || l.materialOffset >= size) {
            return FileFault(fault, faultSize,
                             "material name offset %u does not lie inside its %zu bytes after the header",
                             l.materialOffset, size);
        }
        // ReadMeshFile copies the name as a C string, so a zero byte must turn up before the file
        // ends.
        if (std::memchr(bytes + l.materialOffset, 0, size - l.materialOffset) == nullptr) {
            return FileFault(fault, faultSize, "material name at offset %u has no end", l.materialOffset);
        }
    }
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t c = 0; c < 3; ++c) {
            // The `12ull` makes the sum 64-bit, so a large face number cannot wrap it. Corner 1 of
            // face 2 lies 2 * 12 + 4 = 28 bytes into the table.
            uint32_t vertex = ReadMeshU32(bytes, l.cornerVertexOffset + 12ull * f + 4 * c);
            // Indices are unsigned and start at 0: with 4 vertices, 3 passes and 4 fails, and a
            // stored -1 reads as 4294967295 and fails too. A file with faces but no vertices fails
            // at its first corner.
            if (vertex >= vertices) {
                return FileFault(fault, faultSize, "face %u names vertex %u of %u", f, vertex, vertices);
            }
            // When the file holds no normals there is no count to compare with, so the indices
            // pass unchecked here; they can refer to vertex normals computed during loading.
            // WriteMeshFile makes the same exception.
            if (l.cornerNormalOffset != 0 && normals > 0) {
                uint32_t normal = ReadMeshU32(bytes, l.cornerNormalOffset + 12ull * f + 4 * c);
                if (normal >= normals) {
                    return FileFault(fault, faultSize, "face %u names normal %u of %u", f, normal, normals);
                }
            }
        }
    }
    return true;
}

bool ReadMeshFile(const uint8_t* bytes, size_t size, MeshFileData* data, char* fault, size_t faultSize)
{
    MeshFileLayout l;
    // Checking comes before the first change to `data`, so a refused file leaves the caller's
    // record as it was. The loops below rely on it and test no ranges themselves.
    if (!CheckMeshFile(bytes, size, &l, fault, faultSize)) {
        return false;
    }
    MeshFileData& d = *data;
    // Emptied rather than replaced, so a reused record keeps its storage;
    // every other field is set below.
    d.vertices.clear();
    d.normals.clear();
    d.corners.clear();
    d.faceNormals.clear();
    d.texCoords.clear();
    d.materialName.clear();
    d.type = l.type;
    // The counts have passed the range checks, so these reservations stay in proportion to the
    // file's real size, whatever its header claims.
    d.vertices.reserve(l.Vertices());
    d.normals.reserve(l.Normals());
    d.corners.reserve(3ull * l.Faces());
    d.texCoords.reserve(l.texCoordOffset != 0 ? 3ull * l.Faces() : 0);
    d.faceNormals.reserve(l.faceNormalOffset != 0 ? l.Faces() : 0);
    for (uint32_t k = 0; k < l.Vertices(); ++k) {
        d.vertices.push_back(ReadMeshFloat3(bytes, l.vertexOffset + 12ull * k));
    }
    for (uint32_t k = 0; k < l.Normals(); ++k) {
        d.normals.push_back(ReadMeshFloat3(bytes, l.normalOffset + 12ull * k));
    }
    // This follows the table's offset, not the number of normals, so it can be true while
    // `normals` is empty.
    d.hasCornerNormals = l.cornerNormalOffset != 0;
    for (uint32_t f = 0; f < l.Faces(); ++f) {
        for (uint32_t c = 0; c < 3; ++c) {
            MeshFileData::Corner corner;
            corner.vertex = ReadMeshU32(bytes, l.cornerVertexOffset + 12ull * f + 4 * c);
            if (d.hasCornerNormals) {
                corner.normal = ReadMeshU32(bytes, l.cornerNormalOffset + 12ull * f + 4 * c);
            }
            d.corners.push_back(corner);
            if (l.texCoordOffset != 0) {
                // Each face takes 24 bytes and each corner 8: corner 1 of face 2 has u at 2 * 24 +
                // 8 = 56 bytes into the table and v at 60.
                size_t at = l.texCoordOffset + 24ull * f + 8 * c;
                d.texCoords.push_back({ReadMeshFloat(bytes, at), ReadMeshFloat(bytes, at + 4)});
            }
        }
        if (l.faceNormalOffset != 0) {
            d.faceNormals.push_back(ReadMeshFloat3(bytes, l.faceNormalOffset + 12ull * f));
        }
    }
    d.hasMaterial = l.materialOffset != 0;
    if (d.hasMaterial) {
        // The copy stops at the first zero byte, which CheckMeshFile has found inside the file.
        d.materialName = reinterpret_cast<const char*>(bytes + l.materialOffset);
    }
    // Any non-zero flag byte counts as true, while WriteMeshFile stores exactly 1, so a file read
    // and written again may differ in these bytes.
    d.weld = l.weld != 0;
    d.weldTolerance = l.weldTolerance;
    d.computeFaceNormals = l.computeFaceNormals != 0;
    d.computeVertexNormals = l.computeVertexNormals != 0;
    std::memcpy(d.color, l.color, 3);
    d.boxMin = l.boxMin;
    d.boxMax = l.boxMax;
    return true;
}

// Every refusal comes before `bytes` is touched, so a failed call leaves the old contents. After
// that the file grows table by table behind a zeroed header, and each table's offset goes into the
// header once Reserve has given its position. `fault` may be null; `bytes` may not.
bool WriteMeshFile(const MeshFileData& data, std::vector<uint8_t>* bytes, std::string* fault)
{
    auto fail = [&](const std::string& text) {
        if (fault != nullptr) {
            *fault = text;
        }
        return false;
    };
    const size_t faces = data.corners.size() / 3;
    if (data.corners.size() % 3 != 0) {
        return fail("corner count " + std::to_string(data.corners.size()) + " is not a multiple of 3");
    }
    // An empty list means the table is left out; otherwise there must be exactly one normal per
    // face, because the file stores no separate count for it.
    if (!data.faceNormals.empty() && data.faceNormals.size() != faces) {
        return fail(std::to_string(data.faceNormals.size()) + " face normals for " + std::to_string(faces) + " faces");
    }
    if (!data.texCoords.empty() && data.texCoords.size() != data.corners.size()) {
        return fail(std::to_string(data.texCoords.size()) + " texture coordinates for " +
                    std::to_string(data.corners.size()) + " corners");
    }
    // The largest signed 32-bit value, as CheckMeshFile reads the counts back into int32_t fields.
    const size_t limit = 0x7FFFFFFF;
    if (data.vertices.size() > limit || data.normals.size() > limit || faces > limit) {
        return fail("more than 2147483647 elements in one table");
    }
    for (size_t i = 0; i < data.corners.size(); ++i) {
        if (data.corners[i].vertex >= data.vertices.size()) {
            return fail("face " + std::to_string(i / 3) + " names vertex " + std::to_string(data.corners[i].vertex) +
                        " of " + std::to_string(data.vertices.size()));
        }
        if (data.hasCornerNormals && !data.normals.empty() && data.corners[i].normal >= data.normals.size()) {
            return fail("face " + std::to_string(i / 3) + " names normal " + std::to_string(data.corners[i].normal) +
                        " of " + std::to_string(data.normals.size()));
        }
    }
    // Reading stops at the first zero byte, so such a name would come back cut short.
    if (data.hasMaterial && data.materialName.find('\0') != std::string::npos) {
        return fail("material name holds a NUL byte");
    }
    // The 24 bytes per face cover both corner index tables, even when the normal one is left out,
    // so the total is an upper bound. Keeping it within 32 bits is what makes the offset casts
    // below lossless.
    uint64_t total = kHeaderSize + 12ull * data.vertices.size() + 12ull * data.normals.size() + 24ull * faces +
                     12ull * data.faceNormals.size() + 8ull * data.texCoords.size() +
                     (data.hasMaterial ? data.materialName.size() + 1 : 0);
    if (total > 0xFFFFFFFFull) {
        return fail("the file would be larger than 4 GiB");
    }

    std::vector<uint8_t>& out = *bytes;
    // Zero already means "absent" for the optional offsets, so a table that is skipped below needs
    // no write of its own.
    out.assign(kHeaderSize, 0);
    out[kTypeOffset] = data.type;
    PutFileU32(out, kVertexCountOffset, static_cast<uint32_t>(data.vertices.size()));
    if (!data.vertices.empty()) {
        size_t at = Reserve(out, 12 * data.vertices.size());
        PutFileU32(out, kVertexOffsetOffset, static_cast<uint32_t>(at));
        for (size_t k = 0; k < data.vertices.size(); ++k) {
            PutFloat3(out, at + 12 * k, data.vertices[k]);
        }
    }
    PutFileU32(out, kNormalCountOffset, static_cast<uint32_t>(data.normals.size()));
    if (!data.normals.empty()) {
        size_t at = Reserve(out, 12 * data.normals.size());
        PutFileU32(out, kNormalOffsetOffset, static_cast<uint32_t>(at));
        for (size_t k = 0; k < data.normals.size(); ++k) {
            PutFloat3(out, at + 12 * k, data.normals[k]);
        }
    }
    PutFileU32(out, kFaceCountOffset, static_cast<uint32_t>(faces));
    // Without faces all the per-face offsets stay zero, so `hasCornerNormals` reads back as false
    // even if it was set here.
    if (faces > 0) {
        size_t at = Reserve(out, 12 * faces);
        PutFileU32(out, kCornerVertexOffsetOffset, static_cast<uint32_t>(at));
        for (size_t i = 0; i < data.corners.size(); ++i) {
            PutFileU32(out, at + 4 * i, data.corners[i].vertex);
        }
        if (data.hasCornerNormals) {
            at = Reserve(out, 12 * faces);
            PutFileU32(out, kCornerNormalOffsetOffset, static_cast<uint32_t>(at));
            for (size_t i = 0; i < data.corners.size(); ++i) {
                PutFileU32(out, at + 4 * i, data.corners[i].normal);
            }
        }
        if (!data.faceNormals.empty()) {
            at = Reserve(out, 12 * faces);
            PutFileU32(out, kFaceNormalOffsetOffset, static_cast<uint32_t>(at));
            for (size_t f = 0; f < faces; ++f) {
                PutFloat3(out, at + 12 * f, data.faceNormals[f]);
            }
        }
        if (!data.texCoords.empty()) {
            // The size check above guarantees one pair per corner, which gives the 24 bytes per
            // face that the reader steps by.
            at = Reserve(out, 8 * data.texCoords.size());
            PutFileU32(out, kTexCoordOffsetOffset, static_cast<uint32_t>(at));
            for (size_t i = 0; i < data.texCoords.size(); ++i) {
                PutFileFloat(out, at + 8 * i, data.texCoords[i].u);
                PutFileFloat(out, at + 8 * i + 4, data.texCoords[i].v);
            }
        }
    }
    if (data.hasMaterial) {
        // The extra byte stays zero and ends the name. An empty name still gets an offset, so it
        // reads back as a material with an empty name, not as no material.
        size_t at = Reserve(out, data.materialName.size() + 1);
        PutFileU32(out, kMaterialOffsetOffset, static_cast<uint32_t>(at));
        std::memcpy(out.data() + at, data.materialName.data(), data.materialName.size());
    }
    out[kWeldFlagOffset] = data.weld ? 1 : 0;
    PutFileFloat(out, kWeldToleranceOffset, data.weldTolerance);
    out[kFaceNormalFlagOffset] = data.computeFaceNormals ? 1 : 0;
    out[kVertexNormalFlagOffset] = data.computeVertexNormals ? 1 : 0;
    // `out.data()` is fetched afresh, because each Reserve may have moved the storage.
    std::memcpy(out.data() + kColorOffset, data.color, 3);
    PutFloat3(out, kBoxMinOffset, data.boxMin);
    PutFloat3(out, kBoxMaxOffset, data.boxMax);
    return true;
}
