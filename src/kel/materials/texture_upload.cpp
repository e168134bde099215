// UploadImage: the upload shared by the image, animated and cube-map kinds.
#include "kel/materials/gl_entry_points.h"
#include "kel/materials/texture.h"
#include "kel/materials/texture_file.h"
#include "kel/materials/texture_loader.h"
#include "kel/math/power_of_two.h"
#include "kel/resource_faults.h"

#include <GL/glu.h>

#include <vector>

#ifndef GL_GENERATE_MIPMAP_SGIS
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

// The two targets differ for a cube map: parameters belong to the whole texture, while the image
// goes to one face. The texture must already be bound. byteCount is read only for compressed
// pixels; otherwise the size follows from width, height and format.
void Texture::UploadImage(GLenum parameterTarget, GLenum imageTarget, const uint8_t* data, uint32_t byteCount)
{
    // Rows are read without padding. With GL's default alignment of 4, a 3-pixel row of 3-byte
    // pixels would be taken as 12 bytes, not 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_TEXTURE_2D);
    if (mipmap) {
        glTexParameteri(parameterTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(parameterTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Set before the upload, because the driver derives the smaller levels when level 0
        // arrives.
        glTexParameteri(parameterTarget, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    } else {
        glTexParameteri(parameterTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL's default minifying filter needs mipmaps, and with level 0 alone the texture would be
        // incomplete.
        glTexParameteri(parameterTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(parameterTarget, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
    }
    glGetError();

    if (texture_file::IsCompressed(pixelFormat)) {
        const CompressedTexImage2DProc compressedTexImage2D = CompressedTexImage2D();
        if (compressedTexImage2D == nullptr) {
            ReportBadResource(ResourceKind::Texture, name.c_str(),
                              "compressed pixels, and the GL driver has no glCompressedTexImage2D");
        }
        // Compressed blocks cannot go through gluScaleImage, so they keep their own size.
        compressedTexImage2D(imageTarget, 0, internalFormat, width, height, 0, static_cast<GLsizei>(byteCount), data);
        glGetError();
        return;
    }
    // For example, 100 x 64 becomes 128 x 64.
    const GLsizei w = PowerOfTwoAtLeast(width);
    const GLsizei h = PowerOfTwoAtLeast(height);
    const auto internal = static_cast<GLint>(internalFormat);
    if (w == width && h == height) {
        glTexImage2D(imageTarget, 0, internal, width, height, 0, pixelFormat, GL_UNSIGNED_BYTE, data);
    } else {
        // Sizes are rounded up, never down, so no detail is lost.
        std::vector<uint8_t> scaled(static_cast<size_t>(w) * static_cast<size_t>(h) *
                                    texture_file::PixelBytes(pixelFormat));
        gluScaleImage(pixelFormat, width, height, GL_UNSIGNED_BYTE, data, w, h, GL_UNSIGNED_BYTE, scaled.data());
        // GL copies the pixels before returning, so the buffer may die with this block.
        glTexImage2D(imageTarget, 0, internal, w, h, 0, pixelFormat, GL_UNSIGNED_BYTE, scaled.data());
    }
    glGetError();
}
