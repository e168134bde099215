// The image formats the readers know, JPEG first and PNG second, and the
// entry points that pick a format by the first bytes of the data.
//
// Sources: with fromMemory non-zero, `source` points at `size` encoded bytes
// that the caller keeps for the codec's life; with fromMemory 0 it is a
// NUL-terminated file name (read with "rb"; JPEG writes with "wb+", PNG with
// "wb", straight into that file).
//
// The two ImageFormat instances are static and never change, so any thread
// may use them; a codec is used by one thread at a time.
#pragma once

#include "image/image_io.h"

#include <cstdint>
#include <memory>

class ImageFormat {
public:
    virtual ~ImageFormat() = default;

    // 1 when the source starts with the format's signature (JPEG: 0xFF 0xD8;
    // PNG: 0x89 'P' 'N' 'G'); 0 when it does not, when it cannot be opened
    // or when it is shorter than the signature.
    virtual int32_t Probe(const void* source, int32_t fromMemory, uint32_t size) const = 0;
    // A new codec open for reading or writing, or null.
    virtual MImageIO* CreateReader(const void* source, int32_t fromMemory, uint32_t size) const = 0;
    virtual MImageIO* CreateWriter(void* target, int32_t fromMemory, uint32_t size) const = 0;
    // Closes and deletes a codec this format made.
    virtual void Destroy(MImageIO* codec) const = 0;
    virtual const char* GetName() const = 0;
    // Three numbers that describe the format (kept for the interface; no
    // caller needs them).
    virtual void GetInfo(int32_t info[3]) const = 0;
};

const ImageFormat& JPEGFormat();
const ImageFormat& PNGFormat();

// The first format in registry order whose Probe accepts the source makes
// the reader (null when that fails: later formats are not tried). Null when
// no format accepts the data.
MImageIO* OpenImageReader(const void* source, int32_t fromMemory, uint32_t size);

// Destroys a codec through the format that made it. Null is ignored.
void ReleaseImageIO(MImageIO* codec);

// Owns a codec and gives it back with ReleaseImageIO.
struct ImageIOReleaser {
    void operator()(MImageIO* codec) const { ReleaseImageIO(codec); }
};
using ImageIOPtr = std::unique_ptr<MImageIO, ImageIOReleaser>;
