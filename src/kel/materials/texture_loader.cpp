// Texture files read, checked and loaded by kind; see texture_loader.h and
// texture.h.
#include "kel/materials/texture_loader.h"

#include "image/image.h"
#include "kel/materials/texture.h"
#include "kel/resource_faults.h"

#include <cstdio>
#include <string>

using namespace texture_file;

// Fetches and checks a texture file, then turns its contents into GL textures. The constructor
// ends in a fatal report unless the file passes, so each Load works from a checked layout without
// testing offsets again. A Load first releases what the texture held, copies the header fields
// with TakeHeader, then generates names and uploads the blocks. An image texture without stored
// pixels gets them from a DecodedImage instead, and a cube map without them gets no GL name here.
TextureFileResource::TextureFileResource(const char* fileName)
    : resource_(fileName)
{
    if (!resource_.Held()) {
        ReportUnheldResource(ResourceKind::Texture, resource_);
    }
    char fault[kFaultSize];
    if (!CheckTextureFile(resource_.Bytes(), resource_.Size(), &layout_, fault, sizeof fault)) {
        ReportBadResource(ResourceKind::Texture, resource_, fault);
    }
    // The upload takes stored, uncompressed pixels in the formats it knows
    // the size of; any other format would be read for a size the check
    // cannot know. Without stored pixels (a decoded image, which is uploaded
    // in its own layout, or a dynamic cube map) the format is not used.
    if (layout_.pixelOffset != 0 && layout_.pixelFormat != 0 && !IsCompressed(layout_.pixelFormat) &&
        PixelBytes(layout_.pixelFormat) == 0 &&
        (layout_.kind == kKindImage || layout_.kind == kKindAnimated || layout_.kind == kKindCubeMap)) {
        std::snprintf(fault, sizeof fault, "pixel format 0x%X is not one the engine uploads", layout_.pixelFormat);
        ReportBadResource(ResourceKind::Texture, resource_, fault);
    }
}

// Fetches the image, decodes it through a codec and keeps the codec, whose image the accessors
// describe. Both failures are reported under the texture file's name, since that file holds the
// reference.
DecodedImage::DecodedImage(const char* textureFileName, const char* imageName)
    : image_(imageName)
{
    // The extra 300 bytes make room for the image name, which the formats below cut at 250
    // characters.
    char fault[kFaultSize + 300];
    if (!image_.Held()) {
        // The not-found text has no place for the second argument; printf formatting evaluates and
        // ignores surplus arguments.
        std::snprintf(fault, sizeof fault,
                      image_.Fault() == ResourceFault::NotFound ? "its image \"%.250s\" is not found"
                                                                : "its image \"%.250s\": %s",
                      imageName, ResourceFaultText(image_.Fault()));
        ReportBadResource(ResourceKind::Texture, textureFileName, fault);
    }
    MImageIO* codec = OpenImageReader(image_.Bytes(), 1, image_.Size());
    // The order matters: the short circuit keeps Reset and Read off a null codec, and Read runs
    // only after Reset succeeded.
    if (codec == nullptr || codec->Reset(0) == 0 || codec->Read() == 0) {
        ReleaseImageIO(codec);
        image_.Release();
        std::snprintf(fault, sizeof fault,
                      "its image \"%.250s\" does not decode (not a JPEG or PNG image, broken, or too large)",
                      imageName);
        ReportBadResource(ResourceKind::Texture, textureFileName, fault);
    }
    // pixels_ is a borrowed pointer, so the codec is held until the destructor and Pixels() must
    // not be used after this object is gone.
    codec_ = codec;
    const ImageData& image = *codec->GetImage();
    pixels_ = image.pixels;
    width_ = image.width;
    height_ = image.height;
    bytesPerPixel_ = image.format.bytesPerPixel;
}

// The body runs before members are destroyed, so the codec goes while the image_ bytes it was
// opened on are still held.
DecodedImage::~DecodedImage()
{
    ReleaseImageIO(static_cast<MImageIO*>(codec_));
}

void Texture::LoadOwnFile()
{
    // The temporary lives to the end of the full expression, so the file's bytes stay held for the
    // whole Load.
    Load(TextureFileResource(name.c_str()));
}

// Width and height come from 16-bit fields, so they fit the signed members. An image texture may
// replace size and pixel format afterwards.
void Texture::TakeHeader(const TextureFileLayout& layout)
{
    width = static_cast<int32_t>(layout.width);
    height = static_cast<int32_t>(layout.height);
    pixelFormat = layout.pixelFormat;
    internalFormat = layout.internalFormat;
    mipmap = layout.mipmap != 0;
}

namespace {

// Binding, environment and repeat wrap of a new 2-D texture name.
void Begin2DTexture(GLuint glName)
{
    // Wrap modes belong to the bound texture, so the bind comes first. The environment mode
    // belongs to the texture unit instead and stays set for later textures.
    glBindTexture(GL_TEXTURE_2D, glName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

} // namespace

// Stored pixels win over an image name. A file with neither leaves the texture with its header
// fields and no GL name.
void ImageTexture::Load(const TextureFileResource& file)
{
    Release();
    const TextureFileLayout& layout = file.Layout();
    TakeHeader(layout);
    if (layout.pixelOffset != 0) {
        TextureBlock block;
        ReadTextureBlock(file.Bytes(), layout.pixelOffset, &block);
        glGenTextures(1, &glName);
        created = true;
        // Rows are tightly packed. With GL's default alignment of 4, an RGB row 5 pixels wide
        // would be read as 16 bytes instead of 15.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        Begin2DTexture(glName);
        UploadImage(GL_TEXTURE_2D, GL_TEXTURE_2D, block.data, block.size);
    } else if (layout.imageNameOffset != 0) {
        // The file check has proved that the name ends with a NUL inside the file, so it can be
        // used in place as a C string.
        const DecodedImage image(file.FileName(), reinterpret_cast<const char*>(file.Bytes() + layout.imageNameOffset));
        // The decoded size replaces the header's, which need not match the image.
        width = image.Width();
        height = image.Height();
        // The image's own layout decides how its pixels are read: a file
        // that names another format would have them read past or across.
        pixelFormat = image.BytesPerPixel() == 4 ? GL_RGBA : GL_RGB;
        glGenTextures(1, &glName);
        created = true;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        Begin2DTexture(glName);
        // Computed from the decoded size, not the header: 64 x 32 at 3 bytes per pixel gives 6144.
        const uint32_t byteCount = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * image.BytesPerPixel();
        UploadImage(GL_TEXTURE_2D, GL_TEXTURE_2D, image.Pixels(), byteCount);
    }
}

void AnimatedTexture::Load(const TextureFileResource& file)
{
    Release();
    const TextureFileLayout& layout = file.Layout();
    TakeHeader(layout);
    frameCount = static_cast<int32_t>(layout.frameCount);
    rate = layout.rate;
    loopMode = layout.loopMode;
    // Sized before the call below, which writes one name per frame straight into the vector.
    frameNames.assign(layout.frameCount, 0);
    glGenTextures(static_cast<GLsizei>(frameCount), frameNames.data());
    created = true;
    uint32_t at = layout.pixelOffset;
    for (int32_t k = 0; k < frameCount; ++k) {
        TextureBlock block;
        // Blocks have no index; each read yields the offset of the next. A block at 39 with 100
        // bytes puts the next at 39 + 4 + 100 = 143, so frames must be read in order.
        at = ReadTextureBlock(file.Bytes(), at, &block);
        Begin2DTexture(frameNames[static_cast<size_t>(k)]);
        UploadImage(GL_TEXTURE_2D, GL_TEXTURE_2D, block.data, block.size);
    }
}

void CubeMapTexture::Load(const TextureFileResource& file)
{
    Release();
    const TextureFileLayout& layout = file.Layout();
    TakeHeader(layout);
    hasFileData = layout.pixelOffset != 0;
    updateInterval = layout.updateInterval;
    nearDistance = layout.nearDistance;
    farDistance = layout.farDistance;
    created = false;
    if (!hasFileData) {
        return; // rendered by Update
    }
    glGenTextures(1, &glName);
    created = true;
    glBindTexture(GL_TEXTURE_CUBE_MAP, glName);
    // Repeat wrap would blend in texels from the opposite edge and show seams between faces.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    uint32_t at = layout.pixelOffset;
    for (uint32_t face = 0; face < kCubeFaceCount; ++face) {
        TextureBlock block;
        at = ReadTextureBlock(file.Bytes(), at, &block);
        // GL numbers the six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, the order of
        // the file's blocks, so face 3 is -Y.
        UploadImage(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, block.data, block.size);
    }
}
