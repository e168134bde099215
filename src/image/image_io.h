// The codec interface: ImageIO declares it, MImageIO holds the state every
// codec shares and implements the operations that do not depend on the file
// format, and each codec (JPEGImageIO, PNGImageIO) adds its library's state
// and its Read and Write.
//
// A codec is made already open, as a reader or a writer, by its ImageFormat
// (image_format.h), used once (Read or Write), and destroyed through
// ReleaseImageIO. Its ImageData belongs to it. One thread uses a codec at a
// time.
#pragma once

#include "image/image_data.h"

#include <cstdint>

class ImageFormat;
struct StreamHandle;

class ImageIO {
public:
    virtual ~ImageIO() = default;

    // 0 while the codec is open; otherwise copies the image's pixel format
    // out and returns 1.
    virtual int32_t GetPixelFormat(PixelFormat* out) = 0;
    // For an open writer: takes the format and returns 1; otherwise 0.
    virtual int32_t SetPixelFormat(const PixelFormat& format) = 0;
    virtual int32_t IsAvailable() = 0;
    // Mode 0 only (other modes: 0). A writer moves its output back to the
    // start. Returns 1.
    virtual int32_t Reset(int32_t mode) = 0;
    // Decodes the whole image into GetImage(); the count of input bytes the
    // image took (from the start of the data, header included), 0 on failure.
    virtual uint32_t Read() = 0;
    // Encodes GetImage(); the count of bytes written, 0 on failure.
    virtual uint32_t Write() = 0;
    virtual ImageData* GetImage() = 0;
    // For an open writer: copies `source` (pixels, palette, extra block,
    // pixel format, and its attributes, so that a "compression_quality" set
    // on the image handed over reaches the JPEG writer) into the codec's image
    // and returns 1. 0 for a codec that is not an open writer, a palette
    // source, or one the format cannot store.
    virtual int32_t SetImage(const ImageData& source) = 0;
    virtual int32_t IsReader() = 0;
    virtual int32_t IsWriter() = 0;
    // Closes the input and output and lets go of the library state.
    virtual void Close() = 0;
};

class MImageIO : public ImageIO {
public:
    ~MImageIO() override;

    int32_t GetPixelFormat(PixelFormat* out) override;
    int32_t SetPixelFormat(const PixelFormat& format) override;
    int32_t IsAvailable() override;
    int32_t Reset(int32_t mode) override;
    ImageData* GetImage() override;
    int32_t SetImage(const ImageData& source) override;
    int32_t IsReader() override;
    int32_t IsWriter() override;
    void Close() override;

    const ImageFormat* imageFormat = nullptr; // set once the codec is open
    int32_t open = 0;
    int32_t reading = 0;
    ImageData image;
    StreamHandle* input = nullptr;
    StreamHandle* output = nullptr;
    // Where the input stood when the reader opened: Read counts the bytes
    // consumed from here, header included, since set-up reads ahead.
    uint32_t inputStart = 0;

protected:
    MImageIO() = default;

    // The first step of a codec's set-up: opens `source` as the input (and
    // notes where it starts) or the output: `size` bytes in memory when
    // fromMemory is non-zero, else the file of that name with `mode`. False
    // when the codec is already open or the source cannot be opened.
    bool OpenInput(const void* source, int32_t fromMemory, uint32_t size);
    bool OpenOutput(void* target, int32_t fromMemory, uint32_t size, const char* mode);
};
