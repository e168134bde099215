// The texture file format: one checker, one reader and one writer, shared by
// the engine's texture loader and the kelc content compiler, so the compiler
// cannot write what the engine cannot read.
//
// Layout (little-endian, packed, offsets counted from the file's first byte):
//
//    0  8  not read
//    8  2  width (u16)
//   10  2  height (u16)
//   12  1  kind (u8): 0 none, 1 image, 2 animated, 3 cube map, 4 mirror
//   13  1  stored with the texture, not used
//   14  1  mipmap flag (u8, non-zero: build mipmaps)
//   15  4  pixel format (u32, a GL enum)
//   19  4  internal format (u32)
//   23  4  offset of the pixel data; 0: none
//   27  4  kind 1 only: offset of a NUL-terminated image resource name, used
//          when there is no pixel data; 0: none
//   kind 2:  31 u32 frame count, 35 s16 rate, 37 s16 loop mode (0 hold the
//            last frame, 1 ping-pong, 2 wrap)
//   kind 3:  31 u16 update interval, 33 float near, 37 float far
//
// Pixel data is a run of blocks, each a u32 byte count and that many bytes:
// one for kind 1, one per frame for kind 2, six for kind 3 (+X, -X, +Y, -Y,
// +Z, -Z). A block holds tightly packed rows as glTexImage2D takes them, or
// the compressed image as glCompressedTexImage2D takes it.
//
// Texture files are outside input. CheckTextureFile proves, before anything
// is read, that the header of the file's kind fits, that kind and loop mode
// are known, that every block's byte count and bytes lie inside the file,
// that every block holds the width x height image its pixel format needs
// and that an image name is not empty and ends inside the file. Faults are told as text in a
// caller's buffer; the check allocates nothing.
//
// Everything here is pure: no engine state, no GL, no threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace texture_file {

constexpr uint32_t kWidthOffset = 8;
constexpr uint32_t kHeightOffset = 10;
constexpr uint32_t kKindOffset = 12;
constexpr uint32_t kStoredOffset = 13;
constexpr uint32_t kMipmapOffset = 14;
constexpr uint32_t kPixelFormatOffset = 15;
constexpr uint32_t kInternalFormatOffset = 19;
constexpr uint32_t kPixelDataOffset = 23;
constexpr uint32_t kImageNameOffset = 27;
constexpr uint32_t kFrameCountOffset = 31;
constexpr uint32_t kRateOffset = 35;
constexpr uint32_t kLoopModeOffset = 37;
constexpr uint32_t kUpdateIntervalOffset = 31;
constexpr uint32_t kNearOffset = 33;
constexpr uint32_t kFarOffset = 37;

// Bytes a file needs before its kind can be read.
constexpr uint32_t kKindEnd = kKindOffset + 1;

enum Kind : uint32_t {
    kKindNone = 0,
    kKindImage = 1,
    kKindAnimated = 2,
    kKindCubeMap = 3,
    kKindMirror = 4,
};
constexpr uint32_t kMaxKind = kKindMirror;

enum LoopMode : int16_t {
    kLoopHold = 0,
    kLoopPingPong = 1,
    kLoopWrap = 2,
};

constexpr uint32_t kCubeFaceCount = 6;

// Pixel formats, as their GL enum values.
constexpr uint32_t kFormatAlpha = 0x1906;
constexpr uint32_t kFormatRgb = 0x1907;
constexpr uint32_t kFormatRgba = 0x1908;
constexpr uint32_t kFormatLuminance = 0x1909;
constexpr uint32_t kFormatLuminanceAlpha = 0x190A;
constexpr uint32_t kFormatBgr = 0x80E0;
constexpr uint32_t kFormatBgra = 0x80E1;
constexpr uint32_t kFormatRgbDxt1 = 0x83F0;
constexpr uint32_t kFormatRgbaDxt1 = 0x83F1;
constexpr uint32_t kFormatRgbaDxt3 = 0x83F2;
constexpr uint32_t kFormatRgbaDxt5 = 0x83F3;
constexpr uint32_t kFormatCompressedRgb = 0x84ED;
constexpr uint32_t kFormatCompressedRgba = 0x84EE;

// What WriteTextureFile puts in the 8 leading bytes, NUL included.
constexpr char kWriterSignature[8] = {'K', 'E', 'L', 'C', 'T', 'E', 'X', '\0'};

// True when `bytes` (at least 8 of them) start with kWriterSignature.
bool HasWriterSignature(const uint8_t* bytes, size_t size);

// The header size of a kind (0 for a kind above kMaxKind).
uint32_t HeaderSize(uint32_t kind);

// Bytes per pixel of an uncompressed pixel format; 0 for a compressed or
// unknown one.
uint32_t PixelBytes(uint32_t pixelFormat);
// One of the six compressed formats the upload hands to glCompressedTexImage2D.
bool IsCompressed(uint32_t pixelFormat);
// The GL name of a known pixel format ("GL_RGB"), else null.
const char* FormatName(uint32_t pixelFormat);

// Room for any fault text CheckTextureFile writes.
constexpr size_t kFaultSize = 192;

} // namespace texture_file

// What CheckTextureFile found: the header fields of the file's kind and
// where its data lies. Fields a kind does not have stay 0.
struct TextureFileLayout {
    uint32_t kind = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t mipmap = 0;
    uint32_t pixelFormat = 0;
    uint32_t internalFormat = 0;
    uint32_t pixelOffset = 0;     // first block; 0: no pixel data
    uint32_t blockCount = 0;      // blocks from pixelOffset on, all checked
    uint32_t imageNameOffset = 0; // kind 1 without pixel data; 0: none
    uint32_t frameCount = 0;
    int16_t rate = 0;
    int16_t loopMode = 0;
    uint16_t updateInterval = 0;
    float nearDistance = 0;
    float farDistance = 0;
};

// One block of pixel data inside the file.
struct TextureBlock {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The block whose byte count stands at `offset` of a checked file; returns
// the offset of the block after it.
uint32_t ReadTextureBlock(const uint8_t* bytes, uint32_t offset, TextureBlock* block);

// Checks `size` bytes at `bytes`. True when the file is sound, with what it
// holds in *layout; else false with the fault in `fault` (at most faultSize
// bytes, NUL-terminated).
bool CheckTextureFile(const uint8_t* bytes, size_t size, TextureFileLayout* layout, char* fault, size_t faultSize);

// A whole texture file as stored.
struct TextureFileData {
    uint8_t kind = texture_file::kKindImage;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t stored = 0; // byte 13
    uint8_t mipmap = 0;
    uint32_t pixelFormat = texture_file::kFormatRgb;
    uint32_t internalFormat = texture_file::kFormatRgb;
    // Kind 1: one block or none; kind 2: one per frame; kind 3: six or none.
    std::vector<std::vector<uint8_t>> blocks;
    bool hasImageName = false; // kind 1 without blocks
    std::string imageName;
    int16_t rate = 0;
    int16_t loopMode = texture_file::kLoopHold;
    uint16_t updateInterval = 0;
    float nearDistance = 0;
    float farDistance = 0;
};

// Checks and decodes a file.
bool ReadTextureFile(const uint8_t* bytes, size_t size, TextureFileData* data, char* fault, size_t faultSize);

// The file's bytes: the header of its kind (the 8 leading bytes the
// signature), then the image name, then the blocks. False with a fault when
// the record cannot be stored or would not pass CheckTextureFile.
bool WriteTextureFile(const TextureFileData& data, std::vector<uint8_t>* bytes, std::string* fault);
