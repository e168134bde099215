// JPEGImageIO: JPEG decoding and encoding through libjpeg's 6b API
// (libjpeg-turbo), over a StreamHandle.
//
// The reader delivers 3 bytes per pixel (R, G, B) from colour and greyscale
// files; CMYK files fail at set-up. A file cut off early still decodes to
// its full size: when the data runs out the source supplies an end-of-image
// marker and libjpeg finishes the picture. libjpeg's errors leave its frames
// by longjmp back to the codec operation that called it, which then fails;
// its warnings and messages print nothing.
//
// The writer takes 3 bytes per pixel and the "compression_quality" attribute
// (1..100) when it is set.
#pragma once

#include "image/image_io.h"

#include <memory>

class JPEGImageIO final : public MImageIO {
public:
    JPEGImageIO();
    ~JPEGImageIO() override;

    uint32_t Read() override;
    uint32_t Write() override;
    int32_t SetImage(const ImageData& source) override;
    void Close() override;

    // Set-up, run once by the JPEG ImageFormat: true when the codec is open.
    bool OpenReader(const void* source, int32_t fromMemory, uint32_t size);
    bool OpenWriter(void* target, int32_t fromMemory, uint32_t size);

    struct Library; // libjpeg's state, kept out of this header

private:
    void EndDecompress();
    void EndCompress();

    std::unique_ptr<Library> lib;
};
