// Reading and writing material files; see material_file.h.
#include "kel/materials/material_file.h"

#include "kel/file_bytes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace material_file;

namespace {

// Overwrites three bytes in place and never grows `out`, so the caller must have sized it past at
// + 2.
void PutRgb(std::vector<uint8_t>& out, size_t at, MaterialFileData::Rgb c)
{
    out[at] = c.r;
    out[at + 1] = c.g;
    out[at + 2] = c.b;
}

MaterialFileData::Rgb ReadRgb(const uint8_t* bytes, size_t at)
{
    return MaterialFileData::Rgb{bytes[at], bytes[at + 1], bytes[at + 2]};
}

} // namespace

uint32_t ReadMaterialU32(const uint8_t* bytes, size_t offset)
{
    return ReadFileU32(bytes, offset);
}

float ReadMaterialFloat(const uint8_t* bytes, size_t offset)
{
    return ReadFileFloat(bytes, offset);
}

// The size is tested before the bytes are compared, so a null or short buffer gives false.
// CheckMaterialFile does not ask for the signature: a file that starts with other bytes can still
// be read.
bool material_file::HasWriterSignature(const uint8_t* bytes, size_t size)
{
    return bytes != nullptr && size >= sizeof kWriterSignature &&
           std::memcmp(bytes, kWriterSignature, sizeof kWriterSignature) == 0;
}

// Sets *textureOffset only when the file passes; 0 then means that it names no texture.
bool CheckMaterialFile(const uint8_t* bytes, size_t size, uint32_t* textureOffset, char* fault, size_t faultSize)
{
    if (bytes == nullptr || size < kHeaderSize) {
        return FileFault(fault, faultSize, "%zu bytes, shorter than the %u-byte header", bytes ? size : 0, kHeaderSize);
    }
    const uint32_t offset = ReadMaterialU32(bytes, kTextureOffsetOffset);
    if (offset != 0) {
        // Must come before the search for the NUL, because size - offset would wrap around for an
        // offset past the end. An offset of size - 1 passes here, and that single byte then has to
        // be the NUL.
        if (offset >= size) {
            return FileFault(fault, faultSize, "texture name offset %u does not lie inside its %zu bytes", offset,
                             size);
        }
        if (std::memchr(bytes + offset, 0, size - offset) == nullptr) {
            return FileFault(fault, faultSize, "texture name at offset %u has no end inside its %zu bytes", offset,
                             size);
        }
    }
    *textureOffset = offset;
    return true;
}

// Checks the whole layout before it touches *data, so a refused file leaves the caller's values as
// they were.
bool ReadMaterialFile(const uint8_t* bytes, size_t size, MaterialFileData* data, char* fault, size_t faultSize)
{
    uint32_t textureOffset = 0;
    if (!CheckMaterialFile(bytes, size, &textureOffset, fault, faultSize)) {
        return false;
    }
    MaterialFileData& d = *data;
    // Clears what an earlier read left, such as a texture name that this file does not replace.
    d = MaterialFileData{};
    d.ambient = ReadRgb(bytes, kAmbientOffset);
    d.diffuse = ReadRgb(bytes, kDiffuseOffset);
    d.specular = ReadRgb(bytes, kSpecularOffset);
    d.emission = ReadRgb(bytes, kEmissionOffset);
    d.shininess = ReadMaterialFloat(bytes, kShininessOffset);
    d.opacity = ReadMaterialFloat(bytes, kOpacityOffset);
    d.twoSided = ReadMaterialU32(bytes, kTwoSidedOffset);
    d.shading = ReadMaterialU32(bytes, kShadingOffset);
    d.transparent = ReadMaterialU32(bytes, kTransparentOffset);
    d.hasTexture = textureOffset != 0;
    if (d.hasTexture) {
        // Copies up to the NUL that CheckMaterialFile found inside the buffer; without that check
        // the copy could run past the end.
        d.textureName = reinterpret_cast<const char*>(bytes + textureOffset);
    }
    return true;
}

// Both refusals come before *bytes is changed, so a failed call keeps its old content.
bool WriteMaterialFile(const MaterialFileData& data, std::vector<uint8_t>* bytes, std::string* fault)
{
    if (data.hasTexture) {
        if (data.textureName.empty()) {
            *fault = "the texture name is empty";
            return false;
        }
        // The reader stops at the first NUL, so a name of "a", NUL, "b" would come back as "a".
        if (data.textureName.find('\0') != std::string::npos) {
            *fault = "the texture name holds a NUL byte";
            return false;
        }
    }
    std::vector<uint8_t>& out = *bytes;
    // Drops any old content and zeroes the header. The texture offset therefore stays 0, which
    // reads back as no texture, unless a name is added below.
    out.assign(kHeaderSize, 0);
    std::memcpy(out.data(), kWriterSignature, sizeof kWriterSignature);
    PutRgb(out, kAmbientOffset, data.ambient);
    PutRgb(out, kDiffuseOffset, data.diffuse);
    PutRgb(out, kSpecularOffset, data.specular);
    PutRgb(out, kEmissionOffset, data.emission);
    PutFileFloat(out, kShininessOffset, data.shininess);
    PutFileFloat(out, kOpacityOffset, data.opacity);
    PutFileU32(out, kTwoSidedOffset, data.twoSided);
    PutFileU32(out, kShadingOffset, data.shading);
    PutFileU32(out, kTransparentOffset, data.transparent);
    if (data.hasTexture) {
        // The name directly follows the header: "a.tga" starts at kHeaderSize and makes the file
        // kHeaderSize + 6 bytes long, its NUL included.
        PutFileU32(out, kTextureOffsetOffset, kHeaderSize);
        out.insert(out.end(), data.textureName.begin(), data.textureName.end());
        out.push_back(0);
    }
    return true;
}
