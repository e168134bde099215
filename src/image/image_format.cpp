// The format registry; see image_format.h.
#include "image/image_format.h"

#include "image/jpeg_image_io.h"
#include "image/png_image_io.h"
#include "stream/stream_handle.h"

#include <cstring>
#include <new>

namespace {

// One format: its codec class, signature, name and info numbers.
template <typename Codec>
class CodecFormat final : public ImageFormat {
public:
    constexpr CodecFormat(const uint8_t* signatureBytes, uint32_t signatureLength, const char* formatName,
                          int32_t info0, int32_t info1, int32_t info2)
        : signature(signatureBytes)
        , signatureSize(signatureLength)
        , name(formatName)
        , info{info0, info1, info2}
    {
    }

    // Opens a stream of its own and closes it before returning, so CreateReader later opens the
    // source afresh and reads from the first byte.
    int32_t Probe(const void* source, int32_t fromMemory, uint32_t size) const override
    {
        if (source == nullptr) {
            return 0;
        }
        StreamHandle* h = fromMemory ? StreamOpenMemory(const_cast<void*>(source), size)
                                     : StreamOpenFile(static_cast<const char*>(source), "rb");
        if (h == nullptr) {
            return 0;
        }
        // Four bytes hold the longest signature in use, PNG's; a longer one needs a larger array,
        // since the comparison reads signatureSize bytes from it.
        uint8_t head[4] = {};
        const uint32_t got = StreamRead(head, 1, sizeof head, h);
        StreamClose(h);
        // The length test comes first: a 3-byte source gives got = 3, which fails PNG's 4 without
        // comparing, but is enough for JPEG's 2.
        return got >= signatureSize && std::memcmp(head, signature, signatureSize) == 0 ? 1 : 0;
    }

    MImageIO* CreateReader(const void* source, int32_t fromMemory, uint32_t size) const override
    {
        return Create([&](Codec& codec) { return codec.OpenReader(source, fromMemory, size); });
    }

    MImageIO* CreateWriter(void* target, int32_t fromMemory, uint32_t size) const override
    {
        return Create([&](Codec& codec) { return codec.OpenWriter(target, fromMemory, size); });
    }

    void Destroy(MImageIO* codec) const override
    {
        if (codec != nullptr) {
            // Close is virtual and runs while the codec is still whole, so the library state goes
            // along with the streams.
            codec->Close();
            delete codec;
        }
    }

    const char* GetName() const override { return name; }

    void GetInfo(int32_t out[3]) const override
    {
        out[0] = info[0];
        out[1] = info[1];
        out[2] = info[2];
    }

private:
    // A new codec once `setUp` has opened it, else null (a failed set-up
    // has closed what it opened; deleting the codec frees the rest).
    template <typename SetUp>
    MImageIO* Create(SetUp setUp) const
    {
        // A failed allocation gives null here instead of throwing, and the shared failure path
        // below may delete that null.
        Codec* codec = new (std::nothrow) Codec;
        if (codec == nullptr || !setUp(*codec)) {
            delete codec;
            return nullptr;
        }
        // Set only on success. ReleaseImageIO follows this pointer back to the format that made
        // the codec.
        codec->imageFormat = this;
        return codec;
    }

    // Kept as a pointer, not a copy, so the signature array must live as long as the format; both
    // arrays below are static.
    const uint8_t* signature;
    uint32_t signatureSize;
    const char* name;
    int32_t info[3];
};

constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8};
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};

const CodecFormat<JPEGImageIO> jpegFormat(kJpegSignature, sizeof kJpegSignature, "jpeg", 0x00FFFFFF, 16, 3);
const CodecFormat<PNGImageIO> pngFormat(kPngSignature, sizeof kPngSignature, "png", static_cast<int32_t>(0xFFFFFFFF),
                                        50, 3);

// Registry order: JPEG first.
const ImageFormat* const kFormats[] = {&jpegFormat, &pngFormat};

} // namespace

const ImageFormat& JPEGFormat()
{
    return jpegFormat;
}

const ImageFormat& PNGFormat()
{
    return pngFormat;
}

MImageIO* OpenImageReader(const void* source, int32_t fromMemory, uint32_t size)
{
    for (const ImageFormat* format : kFormats) {
        // The source is opened twice, once by Probe and once by CreateReader, so a file name must
        // still lead to the same data the second time.
        if (format->Probe(source, fromMemory, size)) {
            return format->CreateReader(source, fromMemory, size);
        }
    }
    return nullptr;
}

void ReleaseImageIO(MImageIO* codec)
{
    // A codec without a format was not finished by Create, so it is deleted directly; deleting
    // null does nothing.
    if (codec != nullptr && codec->imageFormat != nullptr) {
        codec->imageFormat->Destroy(codec);
    } else {
        delete codec;
    }
}
