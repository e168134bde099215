// The operations every codec shares; see image_io.h.
#include "image/image_io.h"

#include "stream/stream_handle.h"

#include <cstring>

MImageIO::~MImageIO()
{
    // The derived part is already gone at this point, so the call names the base version. Each
    // codec must end its own library state in its own destructor.
    MImageIO::Close();
}

int32_t MImageIO::GetPixelFormat(PixelFormat* out)
{
    if (open) {
        return 0;
    }
    *out = image.format;
    return 1;
}

int32_t MImageIO::SetPixelFormat(const PixelFormat& format)
{
    if (!open || reading) {
        return 0;
    }
    image.format = format;
    return 1;
}

int32_t MImageIO::IsAvailable()
{
    return 1;
}

int32_t MImageIO::Reset(int32_t mode)
{
    if (mode != 0) {
        return 0;
    }
    // A reader is left where it stands, because its set-up has already consumed the header.
    if (open && !reading) {
        StreamSeek(output, 0, 0);
    }
    return 1;
}

ImageData* MImageIO::GetImage()
{
    return &image;
}

int32_t MImageIO::SetImage(const ImageData& source)
{
    if (!open || reading || source.format.indexed) {
        return 0;
    }
    // Without this test AllocateImage would free the very pixels about to be copied.
    if (&source == &image) {
        return 1;
    }
    if (!AllocateImage(&image, source.width, source.height, source.format.bytesPerPixel, source.format.paletteCount,
                       source.extraSize)) {
        return 0;
    }
    if (image.pixels != nullptr && source.pixels != nullptr) {
        // The size comes from the fields AllocateImage has just set: 100 x 50 at 3 bytes copies
        // 15000 bytes.
        std::memcpy(image.pixels, source.pixels, ImagePixelBytes(image));
    }
    if (image.palette != nullptr && source.palette != nullptr) {
        std::memcpy(image.palette, source.palette, size_t{image.format.paletteCount} * 4);
    }
    if (image.extra != nullptr && source.extra != nullptr) {
        std::memcpy(image.extra, source.extra, static_cast<size_t>(image.extraSize));
    }
    // Copied after the allocation, which clears both format and attributes. The ownership bits are
    // not copied, since they describe this record's own buffers.
    image.format = source.format;
    image.attributes = source.attributes;
    image.attributeCount = source.attributeCount;
    return 1;
}

int32_t MImageIO::IsReader()
{
    return reading;
}

int32_t MImageIO::IsWriter()
{
    return !reading;
}

void MImageIO::Close()
{
    StreamClose(input);
    StreamClose(output);
    // Cleared so that a second Close, such as the destructor's after an explicit one, does not
    // close the same streams again.
    input = nullptr;
    output = nullptr;
    open = 0;
    reading = 0;
}

namespace {

StreamHandle* OpenSource(const void* source, int32_t fromMemory, uint32_t size, const char* mode)
{
    if (source == nullptr) {
        return nullptr;
    }
    if (fromMemory) {
        // Readers only read the block; writers are given a block they may fill.
        return StreamOpenMemory(const_cast<void*>(source), size);
    }
    return StreamOpenFile(static_cast<const char*>(source), mode);
}

} // namespace

bool MImageIO::OpenInput(const void* source, int32_t fromMemory, uint32_t size)
{
    // The streams are tested as well as the flag, because open is set only at the end of a codec's
    // set-up.
    if (open || input != nullptr || output != nullptr) {
        return false;
    }
    input = OpenSource(source, fromMemory, size, "rb");
    inputStart = StreamTell(input);
    return input != nullptr;
}

bool MImageIO::OpenOutput(void* target, int32_t fromMemory, uint32_t size, const char* mode)
{
    if (open || input != nullptr || output != nullptr) {
        return false;
    }
    output = OpenSource(target, fromMemory, size, mode);
    return output != nullptr;
}
