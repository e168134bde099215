// How texture files are read by the texture kinds' Load: the file fetched
// and checked whole, and a decoded image. Faults end the program through
// resource_faults.h's report.
#pragma once

#include "kel/held_resource.h"
#include "kel/materials/texture_file.h"

#include <cstdint>

// A texture file fetched from the archive and checked; the resource is given
// back when this goes. A missing, damaged or broken file is fatal
// (resource_faults.h).
class TextureFileResource {
public:
    explicit TextureFileResource(const char* fileName);
    TextureFileResource(const TextureFileResource&) = delete;
    TextureFileResource& operator=(const TextureFileResource&) = delete;

    const uint8_t* Bytes() const { return resource_.Bytes(); }
    const TextureFileLayout& Layout() const { return layout_; }
    const char* FileName() const { return resource_.Name(); }

private:
    HeldResource resource_;
    TextureFileLayout layout_;
};

// The pixels of the image resource a kind-1 file names, decoded, and the
// resource given back when this goes. A missing resource, and one that does
// not decode (not an image, broken, or over the size caps), are fatal with
// the texture file's name and the image's.
class DecodedImage {
public:
    DecodedImage(const char* textureFileName, const char* imageName);
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;


    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t BytesPerPixel() const { return bytesPerPixel_; }
    const uint8_t* Pixels() const { return pixels_; }

private:
    HeldResource image_;
    void* codec_ = nullptr; // an MImageIO, given back with ReleaseImageIO
    const uint8_t* pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t bytesPerPixel_ = 0;
};
