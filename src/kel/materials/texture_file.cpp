// Checking, reading and writing texture files; see texture_file.h.
#include "kel/materials/texture_file.h"

#include "kel/file_bytes.h"

#include <cinttypes>
#include <cstring>

using namespace texture_file;

namespace {

// The two longer headers extend this one: an animated texture adds 8 bytes (u32 frame count, i16
// rate, i16 loop mode), giving 39, and a cube map adds 10 (u16 interval, two floats), giving 41.
constexpr uint32_t kBaseHeaderSize = 31;
constexpr uint32_t kAnimatedHeaderSize = 39;
constexpr uint32_t kCubeMapHeaderSize = 41;

// Indexed by block number, so this order is the order in which a cube map's faces are stored.
const char* const kFaceNames[kCubeFaceCount] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// How a fault names block k of a file of this kind.
void BlockName(uint32_t kind, uint32_t k, uint32_t count, char* out, size_t outSize)
{
    // k counts from 0, so the last of 8 frames is reported as "frame 7 of 8". For a cube map k
    // must stay below kCubeFaceCount, which holds because CheckTextureFile sets that block count
    // itself.
    if (kind == kKindAnimated) {
        std::snprintf(out, outSize, "frame %u of %u", k, count);
    } else if (kind == kKindCubeMap) {
        std::snprintf(out, outSize, "face %s", kFaceNames[k]);
    } else {
        std::snprintf(out, outSize, "the pixel block");
    }
}

// The bytes one width x height image of the format takes: exact for S3TC
// (blocks of 4 x 4 pixels), a minimum for uncompressed formats, 1 for the
// generic compressed formats, whose size the driver decides.
uint64_t ImageBytes(uint32_t format, uint32_t width, uint32_t height)
{
    // Partial blocks count as whole ones: 5 x 5 pixels take 2 x 2 = 4 blocks, so 32 bytes at 8 per
    // block and 64 at 16. The product is widened to 64 bits before multiplying.
    const uint64_t blocks = uint64_t{(width + 3) / 4} * ((height + 3) / 4);
    switch (format) {
    case kFormatRgbDxt1:
    case kFormatRgbaDxt1:
        return blocks * 8;
    case kFormatRgbaDxt3:
    case kFormatRgbaDxt5:
        return blocks * 16;
    case kFormatCompressedRgb:
    case kFormatCompressedRgba:
        return 1;
    default:
        // Tightly packed rows: 5 x 3 pixels of 3 bytes need 45. Row padding would only add to
        // that, hence a minimum. Dimensions up to 65535 make a product beyond 32 bits, so it is
        // formed in 64.
        return uint64_t{width} * height * PixelBytes(format);
    }
}

bool ExactSize(uint32_t format)
{
    // Relies on the four S3TC formats having consecutive values, as they do in GL. The generic
    // compressed formats stay out, since their size is not known here.
    return format >= kFormatRgbDxt1 && format <= kFormatRgbaDxt5;
}

// Walks the chain of blocks, each a u32 byte count followed by that many bytes, and starts each
// block where the last one ended. Bytes after the last block are accepted. ReadTextureFile later
// walks the same chain without checks and depends on this one.
bool CheckBlocks(const uint8_t* bytes, size_t size, TextureFileLayout& t, char* fault, size_t faultSize)
{
    if (t.width == 0 || t.height == 0) {
        return FileFault(fault, faultSize, "pixel data for a %u x %u texture; it must be at least 1 x 1", t.width,
                         t.height);
    }
    const char* format = FormatName(t.pixelFormat);
    // The name doubles as the test for a known format. A format added to FormatName also needs its
    // size in ImageBytes or PixelBytes, or the size needed comes out as 0 and any count passes as
    // large enough.
    if (format == nullptr) {
        return FileFault(fault, faultSize, "pixel format 0x%X is not one the texture upload knows", t.pixelFormat);
    }
    const uint64_t needed = ImageBytes(t.pixelFormat, t.width, t.height);
    // Kept in 64 bits so that adding 32-bit counts from the file cannot wrap round to a small
    // offset.
    uint64_t at = t.pixelOffset;
    char name[48];
    // A huge frame count in the file does not make this run long: each block takes at least its 4
    // count bytes, so the walk soon meets the end of the file and fails.
    for (uint32_t k = 0; k < t.blockCount; ++k) {
        BlockName(t.kind, k, t.blockCount, name, sizeof name);
        if (at + 4 > size) {
            return FileFault(fault, faultSize, "%s: its byte count at offset %" PRIu64 " lies past the end (%zu bytes)",
                             name, at, size);
        }
        const uint32_t count = ReadFileU32(bytes, static_cast<size_t>(at));
        // Written as a subtraction, which the test above keeps from going below zero. In a
        // 100-byte file with the count at offset 60, up to 36 bytes may follow.
        if (count > size - at - 4) {
            return FileFault(fault, faultSize, "%s: %u bytes at offset %" PRIu64 " run past the end (%zu bytes)", name,
                             count, at + 4, size);
        }
        // A surplus is a fault only for S3TC, where the size is exact; the other formats may hold
        // more than the minimum.
        if (count < needed || (ExactSize(t.pixelFormat) && count != needed)) {
            return FileFault(fault, faultSize, "%s holds %u bytes; %u x %u %s needs %" PRIu64, name, count, t.width,
                             t.height, format, needed);
        }
        at += 4 + uint64_t{count};
    }
    return true;
}

} // namespace

bool texture_file::HasWriterSignature(const uint8_t* bytes, size_t size)
{
    // The size is tested before memcmp, so a null or short buffer gives false and is not read.
    return bytes != nullptr && size >= sizeof kWriterSignature &&
           std::memcmp(bytes, kWriterSignature, sizeof kWriterSignature) == 0;
}

uint32_t texture_file::HeaderSize(uint32_t kind)
{
    switch (kind) {
    case kKindAnimated:
        return kAnimatedHeaderSize;
    case kKindCubeMap:
        return kCubeMapHeaderSize;
    default:
        // An unknown kind gets 0, which is no usable header size: callers here check the kind
        // against kMaxKind first.
        return kind <= kMaxKind ? kBaseHeaderSize : 0;
    }
}

uint32_t texture_file::PixelBytes(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case kFormatAlpha:
    case kFormatLuminance:
        return 1;
    case kFormatLuminanceAlpha:
        return 2;
    case kFormatRgb:
    case kFormatBgr:
        return 3;
    case kFormatRgba:
    case kFormatBgra:
        return 4;
    default:
        // 0 stands for both unknown and compressed formats, which have no whole number of bytes
        // per pixel.
        return 0;
    }
}

bool texture_file::IsCompressed(uint32_t pixelFormat)
{
    // Wider than ExactSize: the generic compressed formats count here too.
    return (pixelFormat >= kFormatRgbDxt1 && pixelFormat <= kFormatRgbaDxt5) || pixelFormat == kFormatCompressedRgb ||
           pixelFormat == kFormatCompressedRgba;
}

const char* texture_file::FormatName(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case kFormatAlpha:
        return "GL_ALPHA";
    case kFormatRgb:
        return "GL_RGB";
    case kFormatRgba:
        return "GL_RGBA";
    case kFormatLuminance:
        return "GL_LUMINANCE";
    case kFormatLuminanceAlpha:
        return "GL_LUMINANCE_ALPHA";
    case kFormatBgr:
        return "GL_BGR";
    case kFormatBgra:
        return "GL_BGRA";
    case kFormatRgbDxt1:
        return "GL_COMPRESSED_RGB_S3TC_DXT1_EXT";
    case kFormatRgbaDxt1:
        return "GL_COMPRESSED_RGBA_S3TC_DXT1_EXT";
    case kFormatRgbaDxt3:
        return "GL_COMPRESSED_RGBA_S3TC_DXT3_EXT";
    case kFormatRgbaDxt5:
        return "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT";
    case kFormatCompressedRgb:
        return "GL_COMPRESSED_RGB_ARB";
    case kFormatCompressedRgba:
        return "GL_COMPRESSED_RGBA_ARB";
    default:
        return nullptr;
    }
}

uint32_t ReadTextureBlock(const uint8_t* bytes, uint32_t offset, TextureBlock* block)
{
    // Checks nothing, so the offset must come from a layout that CheckTextureFile accepted. The
    // block points into the caller's bytes and lives no longer than they do. With a count of 12 at
    // offset 31, the data starts at 35 and the next block at 47.
    block->size = ReadFileU32(bytes, offset);
    block->data = bytes + offset + 4;
    return offset + 4 + block->size;
}

bool CheckTextureFile(const uint8_t* bytes, size_t size, TextureFileLayout* layout, char* fault, size_t faultSize)
{
    if (bytes == nullptr || size < kKindEnd) {
        return FileFault(fault, faultSize, "%zu bytes, too short to hold its kind at offset %u", bytes ? size : 0,
                         kKindOffset);
    }
    // Filled here and copied out only on success, so a fault leaves the caller's layout as it was.
    TextureFileLayout t;
    t.kind = bytes[kKindOffset];
    if (t.kind > kMaxKind) {
        return FileFault(fault, faultSize, "kind %u is not one of 0 to %u", t.kind, kMaxKind);
    }
    // Accepted before the header test, so a file of these kinds may end right after its kind. The
    // layout then carries the kind and no field from the file.
    if (t.kind == kKindNone || t.kind == kKindMirror) {
        // Nothing of these kinds is loaded from the file.
        *layout = t;
        return true;
    }
    // The header's length depends on the kind, which is why the kind is read and checked on its
    // own first.
    const uint32_t header = HeaderSize(t.kind);
    if (size < header) {
        return FileFault(fault, faultSize, "%zu bytes, shorter than the %u-byte header of kind %u", size, header,
                         t.kind);
    }
    t.width = ReadFileU16(bytes, kWidthOffset);
    t.height = ReadFileU16(bytes, kHeightOffset);
    t.mipmap = bytes[kMipmapOffset];
    t.pixelFormat = ReadFileU32(bytes, kPixelFormatOffset);
    t.internalFormat = ReadFileU32(bytes, kInternalFormatOffset);
    t.pixelOffset = ReadFileU32(bytes, kPixelDataOffset);
    if (t.kind == kKindAnimated) {
        t.frameCount = ReadFileU32(bytes, kFrameCountOffset);
        // Stored as 16 bits and read as signed: 0xFFFF becomes -1, so the loop mode test below
        // needs its lower bound as well.
        t.rate = static_cast<int16_t>(ReadFileU16(bytes, kRateOffset));
        t.loopMode = static_cast<int16_t>(ReadFileU16(bytes, kLoopModeOffset));
        if (t.loopMode < kLoopHold || t.loopMode > kLoopWrap) {
            return FileFault(fault, faultSize, "loop mode %d is not 0 (hold), 1 (ping-pong) or 2 (wrap)", t.loopMode);
        }
        if (t.frameCount == 0) {
            return FileFault(fault, faultSize, "an animated texture with no frames");
        }
        // Only this kind must have pixel data: an image may name a resource instead, and a cube
        // map without faces is rendered from the scene.
        if (t.pixelOffset == 0) {
            return FileFault(fault, faultSize, "an animated texture of %u frames without pixel data", t.frameCount);
        }
    } else if (t.kind == kKindCubeMap) {
        t.updateInterval = ReadFileU16(bytes, kUpdateIntervalOffset);
        t.nearDistance = ReadFileFloat(bytes, kNearOffset);
        t.farDistance = ReadFileFloat(bytes, kFarOffset);
    }
    if (t.pixelOffset != 0) {
        // One block per frame, six for a cube map, one for an image.
        t.blockCount = t.kind == kKindAnimated ? t.frameCount : t.kind == kKindCubeMap ? kCubeFaceCount : 1;
        if (!CheckBlocks(bytes, size, t, fault, faultSize)) {
            return false;
        }
    } else if (t.kind == kKindImage) {
        // Looked at only when there is no pixel data, so stored pixels win over a name in the same
        // file.
        const uint32_t name = ReadFileU32(bytes, kImageNameOffset);
        if (name != 0) {
            // Comes before memchr, whose length size - name would wrap for an offset past the end.
            if (name >= size) {
                return FileFault(fault, faultSize, "image name offset %u does not lie inside its %zu bytes", name,
                                 size);
            }
            if (std::memchr(bytes + name, 0, size - name) == nullptr) {
                return FileFault(fault, faultSize, "image name at offset %u has no end inside its %zu bytes", name,
                                 size);
            }
            // A lone NUL passes both tests above: offset 31 in a 32-byte file lies inside and is
            // terminated, yet names nothing.
            if (bytes[name] == 0) {
                return FileFault(fault, faultSize, "the image name at offset %u is empty", name);
            }
        }
        t.imageNameOffset = name;
    }
    *layout = t;
    return true;
}

bool ReadTextureFile(const uint8_t* bytes, size_t size, TextureFileData* data, char* fault, size_t faultSize)
{
    TextureFileLayout t;
    // The caller's record is untouched on a fault; after this point the read cannot fail.
    if (!CheckTextureFile(bytes, size, &t, fault, faultSize)) {
        return false;
    }
    TextureFileData& d = *data;
    d = TextureFileData{};
    d.kind = static_cast<uint8_t>(t.kind);
    // Set to 0 so that a file too short for its header reports no formats, whatever the record's
    // defaults are.
    d.pixelFormat = 0;
    d.internalFormat = 0;
    if (HeaderSize(t.kind) > size) {
        return true; // a kind 0 or 4 file of fewer bytes than its header
    }
    // Taken from the bytes, not the layout, because for kinds 0 and 4 the layout holds nothing but
    // the kind.
    d.width = ReadFileU16(bytes, kWidthOffset);
    d.height = ReadFileU16(bytes, kHeightOffset);
    d.stored = bytes[kStoredOffset];
    d.mipmap = bytes[kMipmapOffset];
    d.pixelFormat = ReadFileU32(bytes, kPixelFormatOffset);
    d.internalFormat = ReadFileU32(bytes, kInternalFormatOffset);
    d.rate = t.rate;
    d.loopMode = t.loopMode;
    d.updateInterval = t.updateInterval;
    d.nearDistance = t.nearDistance;
    d.farDistance = t.farDistance;
    uint32_t at = t.pixelOffset;
    for (uint32_t k = 0; k < t.blockCount; ++k) {
        TextureBlock block;
        at = ReadTextureBlock(bytes, at, &block);
        // Copies the pixels, so the record outlives the file's bytes.
        d.blocks.emplace_back(block.data, block.data + block.size);
    }
    d.hasImageName = t.imageNameOffset != 0;
    if (d.hasImageName) {
        d.imageName = reinterpret_cast<const char*>(bytes + t.imageNameOffset);
    }
    return true;
}

bool WriteTextureFile(const TextureFileData& data, std::vector<uint8_t>* bytes, std::string* fault)
{
    const uint32_t kind = data.kind;
    if (kind > kMaxKind) {
        *fault = "kind " + std::to_string(kind) + " is not one of 0 to 4";
        return false;
    }
    const size_t blocks = data.blocks.size();
    // An animated texture takes any number of blocks here; one with no frames is refused by the
    // check at the end.
    if ((kind == kKindImage && blocks > 1) || (kind == kKindCubeMap && blocks != 0 && blocks != kCubeFaceCount) ||
        ((kind == kKindNone || kind == kKindMirror) && blocks != 0)) {
        *fault = "kind " + std::to_string(kind) + " cannot hold " + std::to_string(blocks) + " pixel blocks";
        return false;
    }
    if (data.hasImageName) {
        // The check ignores a name beside pixel data, so writing both would lose the name when the
        // file is read back.
        if (kind != kKindImage || blocks != 0) {
            *fault = "only an image texture without pixel data names an image";
            return false;
        }
        // The name is stored NUL-terminated, so an inner NUL would cut it short on reading.
        if (data.imageName.empty() || data.imageName.find('\0') != std::string::npos) {
            *fault = data.imageName.empty() ? "the image name is empty" : "the image name holds a NUL byte";
            return false;
        }
    }
    std::vector<uint8_t>& out = *bytes;
    // Zero-filled, so an offset not set below reads as "none". From here on a failure leaves a
    // partial file in *bytes, while the refusals above leave it alone.
    out.assign(HeaderSize(kind), 0);
    std::memcpy(out.data(), kWriterSignature, sizeof kWriterSignature);
    PutFileU16(out, kWidthOffset, data.width);
    PutFileU16(out, kHeightOffset, data.height);
    out[kKindOffset] = static_cast<uint8_t>(kind);
    out[kStoredOffset] = data.stored;
    out[kMipmapOffset] = data.mipmap;
    PutFileU32(out, kPixelFormatOffset, data.pixelFormat);
    PutFileU32(out, kInternalFormatOffset, data.internalFormat);
    if (kind == kKindAnimated) {
        // The count comes from the blocks themselves, so header and contents agree.
        PutFileU32(out, kFrameCountOffset, static_cast<uint32_t>(blocks));
        PutFileU16(out, kRateOffset, static_cast<uint16_t>(data.rate));
        PutFileU16(out, kLoopModeOffset, static_cast<uint16_t>(data.loopMode));
    } else if (kind == kKindCubeMap) {
        PutFileU16(out, kUpdateIntervalOffset, data.updateInterval);
        PutFileFloat(out, kNearOffset, data.nearDistance);
        PutFileFloat(out, kFarOffset, data.farDistance);
    }
    if (data.hasImageName) {
        // The offset is the size before the name is appended, 31 for an image. A 7-letter name
        // then ends with its NUL at byte 38, in a file of 39 bytes.
        PutFileU32(out, kImageNameOffset, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), data.imageName.begin(), data.imageName.end());
        out.push_back(0);
    }
    if (blocks > 0) {
        PutFileU32(out, kPixelDataOffset, static_cast<uint32_t>(out.size()));
    }
    for (const std::vector<uint8_t>& block : data.blocks) {
        if (block.size() > UINT32_MAX - out.size() - 4) {
            *fault = "the pixel data does not fit in a texture file";
            return false;
        }
        // Two 8-byte frames after the 39-byte header put their counts at 39 and 51 and end the
        // file at 63.
        const size_t at = out.size();
        out.resize(at + 4);
        PutFileU32(out, at, static_cast<uint32_t>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    TextureFileLayout layout;
    char problem[kFaultSize];
    // The reader's own check judges the result, which catches what was not tested above: zero
    // dimensions, unknown formats, wrong block sizes and bad loop modes.
    if (!CheckTextureFile(out.data(), out.size(), &layout, problem, sizeof problem)) {
        *fault = problem;
        return false;
    }
    return true;
}
