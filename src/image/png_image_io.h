// PNGImageIO: PNG decoding and encoding through libpng 1.6, over a
// StreamHandle.
//
// The reader delivers 8 bits a channel whatever the file holds (palettes
// expanded, 16-bit channels stripped to their high byte, grey turned into
// R = G = B):
//   - files with an alpha channel (colour types 4 and 6) or a tRNS chunk give
//     4 bytes per pixel, R, G, B, A;
//   - the others (colour types 0, 2 and 3 without tRNS) give 3, R, G, B.
// Interlaced files are handled. A header that claims more than the image
// size caps (image_limits.h; also set as libpng's user limits) fails before
// anything is allocated. libpng's errors leave through png_jmpbuf back to the
// codec operation, which fails; its warnings print nothing.
//
// The writer stores 3 bytes per pixel as colour type 2, 4 as colour type 6,
// and a palette image (`indexed`, 1 byte per pixel) as colour type 3.
#pragma once

#include "image/image_io.h"

#include <memory>

class PNGImageIO final : public MImageIO {
public:
    PNGImageIO();
    ~PNGImageIO() override;

    uint32_t Read() override;
    uint32_t Write() override;
    void Close() override;

    // Set-up, run once by the PNG ImageFormat: true when the codec is open.
    bool OpenReader(const void* source, int32_t fromMemory, uint32_t size);
    bool OpenWriter(void* target, int32_t fromMemory, uint32_t size);

    // The header values of the file being read.
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bitDepth = 0;
    int32_t colorType = 0;
    int32_t interlaceType = 0;

    struct Library; // libpng's state, kept out of this header

private:
    // The read or write structure and its info structure; false (with
    // nothing left over) when libpng cannot make them.
    bool CreateStructures(bool writing);
    void DestroyStructures();

    std::unique_ptr<Library> lib;
};
