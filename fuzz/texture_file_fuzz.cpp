// The texture file checker, reader and writer, without GL. Beyond not
// crashing, their promises are checked:
//   - the reader accepts exactly what the checker accepts, and a refusal
//     comes with a fault text;
//   - every block the checker vouches for lies inside the file and holds at
//     least the bytes its format needs for width x height;
//   - the kind is at most 4 and an animated texture's loop mode 0 to 2;
//   - what the reader decodes, the writer stores, and reading that again
//     gives the same record.
#include "kel/materials/texture_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace texture_file;

namespace {

void Check(bool promise, const char* what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

bool Same(const TextureFileData& a, const TextureFileData& b)
{
    return a.kind == b.kind && a.width == b.width && a.height == b.height && a.stored == b.stored &&
           a.mipmap == b.mipmap && a.pixelFormat == b.pixelFormat && a.internalFormat == b.internalFormat &&
           a.blocks == b.blocks && a.hasImageName == b.hasImageName && a.imageName == b.imageName && a.rate == b.rate &&
           a.loopMode == b.loopMode && a.updateInterval == b.updateInterval &&
           std::memcmp(&a.nearDistance, &b.nearDistance, 4) == 0 && std::memcmp(&a.farDistance, &b.farDistance, 4) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextureFileLayout layout;
    char fault[kFaultSize] = "";
    const bool sound = CheckTextureFile(data, size, &layout, fault, sizeof fault);
    TextureFileData read;
    char readFault[kFaultSize] = "";
    const bool decoded = ReadTextureFile(data, size, &read, readFault, sizeof readFault);
    Check(sound == decoded, "the reader accepts exactly what the checker accepts");
    if (!sound) {
        Check(fault[0] != '\0' && std::strcmp(fault, readFault) == 0, "a refusal says why, the same way twice");
        return 0;
    }
    Check(layout.kind <= kMaxKind, "the kind is at most 4");
    if (layout.kind == kKindAnimated) {
        Check(layout.loopMode >= kLoopHold && layout.loopMode <= kLoopWrap && layout.frameCount == layout.blockCount,
              "an animated texture has a known loop mode and a block per frame");
    }
    uint64_t at = layout.pixelOffset;
    for (uint32_t k = 0; k < layout.blockCount; ++k) {
        Check(at + 4 <= size, "a block's byte count lies inside the file");
        TextureBlock block;
        at = ReadTextureBlock(data, static_cast<uint32_t>(at), &block);
        Check(block.data >= data && block.data + block.size <= data + size, "a block's bytes lie inside the file");
        const uint32_t bpp = PixelBytes(layout.pixelFormat);
        Check(bpp == 0 || block.size >= uint64_t{layout.width} * layout.height * bpp,
              "a block holds width x height pixels");
    }
    Check(read.blocks.size() == layout.blockCount, "the reader decodes every block");

    std::vector<uint8_t> written;
    std::string writeFault;
    Check(WriteTextureFile(read, &written, &writeFault), "the writer stores what the reader decoded");
    TextureFileData again;
    Check(ReadTextureFile(written.data(), written.size(), &again, fault, sizeof fault), "the written file reads");
    Check(Same(read, again), "the written file holds the same record");
    return 0;
}
