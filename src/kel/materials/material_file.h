// The material file format: one reader and one writer, shared by the engine's
// loader and the kelc content compiler, so the compiler cannot write what the
// engine cannot read.
//
// Layout (little-endian, packed, offsets counted from the file's first byte):
//
//    0  8  not read
//    8  4  ambient bytes r, g, b (0..255; byte 11 not read)
//   12  4  diffuse, same layout
//   16  4  specular, same layout
//   20  4  emission, same layout
//   24  4  shininess (float, 0..1; the engine scales it to 0..128)
//   28  4  opacity (float, 0..1)
//   32  4  two-sided (u32, non-zero: light both faces, no culling)
//   36  4  shading (u32, 1: flat; anything else: smooth)
//   40  4  transparent (u32, non-zero: drawn in the blended pass)
//   44  4  texture name offset (NUL-terminated string); 0: no texture
//
// Material files are outside input. CheckMaterialFile proves, before anything
// is read, that the header fits and that a texture name starts and ends
// inside the file. Faults are told as text in a caller's buffer, so the check
// allocates nothing. The writer marks its files with kWriterSignature in the
// 8 unread bytes (tools recognise material files by it) and puts the texture
// name right after the header.
//
// Everything here is pure: no engine state, no threads, no allocation in the
// check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace material_file {

constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kAmbientOffset = 8;
constexpr uint32_t kDiffuseOffset = 12;
constexpr uint32_t kSpecularOffset = 16;
constexpr uint32_t kEmissionOffset = 20;
constexpr uint32_t kShininessOffset = 24;
constexpr uint32_t kOpacityOffset = 28;
constexpr uint32_t kTwoSidedOffset = 32;
constexpr uint32_t kShadingOffset = 36;
constexpr uint32_t kTransparentOffset = 40;
constexpr uint32_t kTextureOffsetOffset = 44;

constexpr uint32_t kShadingFlat = 1;

// What WriteMaterialFile puts in the 8 leading bytes, NUL included.
constexpr char kWriterSignature[8] = {'K', 'E', 'L', 'C', 'M', 'A', 'T', '\0'};

// True when `bytes` (at least 8 of them) start with kWriterSignature.
bool HasWriterSignature(const uint8_t* bytes, size_t size);

// Room for any fault text CheckMaterialFile writes.
constexpr size_t kFaultSize = 128;

} // namespace material_file

// A whole material file as stored: colours as bytes, shininess as 0..1.
struct MaterialFileData {
    struct Rgb {
        uint8_t r = 0, g = 0, b = 0;
    };

    Rgb ambient, diffuse, specular, emission;
    float shininess = 0;
    float opacity = 1.0f;
    uint32_t twoSided = 0;
    uint32_t shading = 0;
    uint32_t transparent = 0;
    bool hasTexture = false;
    std::string textureName;
};

// Checks `size` bytes at `bytes`. True when the file is sound, with the
// texture name's offset (0: none) in *textureOffset; else false with the
// fault in `fault` (at most faultSize bytes, NUL-terminated).
bool CheckMaterialFile(const uint8_t* bytes, size_t size, uint32_t* textureOffset, char* fault, size_t faultSize);

// Checks and decodes a file.
bool ReadMaterialFile(const uint8_t* bytes, size_t size, MaterialFileData* data, char* fault, size_t faultSize);

// The file's bytes: the 48-byte header (the 8 leading bytes the signature,
// each colour's fourth byte zero), then the texture name when there is one. False with a
// fault when the record cannot be stored: a texture name that is empty or
// holds a NUL byte.
bool WriteMaterialFile(const MaterialFileData& data, std::vector<uint8_t>* bytes, std::string* fault);

// Little-endian reads at a byte offset (no alignment needed, no checks).
uint32_t ReadMaterialU32(const uint8_t* bytes, size_t offset);
float ReadMaterialFloat(const uint8_t* bytes, size_t offset);
