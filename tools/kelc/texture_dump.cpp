// Printing texture files; see texture_dump.h.
#include "texture_dump.h"

#include "quoted_text.h"

#include <cstdio>

using namespace texture_file;

namespace {

// Indexed by the kind number of the record, so the order has to follow those numbers: 1 is image.
const char* const kKindNames[] = {"none", "image", "animated", "cube-map", "mirror"};
// Indexed by loopMode in the same way.
const char* const kLoopNames[] = {"hold", "pingpong", "wrap"};
// Indexed by block number: the faces are stored in this order.
const char* const kFaceNames[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

std::string Format(uint32_t format)
{
    if (const char* name = FormatName(format)) {
        return name;
    }
    char text[24];
    // A format without a name is printed in decimal up to 4 and in hexadecimal above: 3 gives 3
    // and 255 gives 0xFF.
    std::snprintf(text, sizeof text, format <= 4 ? "%u" : "0x%X", format);
    return text;
}

std::string Number(float value)
{
    char text[48];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives 0.5 and 1000000 gives
    // 1e+06.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A note when a block's bytes do not match its uncompressed pixel format.
std::string BlockNote(const TextureFileData& t, size_t size)
{
    const uint32_t bpp = PixelBytes(t.pixelFormat);
    // Widened before multiplying, since the product of two 16 bit sizes can exceed an int.
    const size_t pixels = size_t{t.width} * t.height;
    // Leaving on pixels == 0 also keeps the remainder and division below from dividing by zero.
    if (bpp == 0 || pixels == 0 || size == pixels * bpp) {
        return {};
    }
    // A whole number of bytes per pixel suggests another format: 2 x 2 in GL_RGB takes 12 bytes,
    // so a block of 16 holds 4 per pixel where 3 are due.
    if (size % pixels == 0) {
        return "  # holds " + std::to_string(size / pixels) + " bytes per pixel; " + Format(t.pixelFormat) + " takes " +
               std::to_string(bpp);
    }
    return "  # " + std::to_string(size - pixels * bpp) + " bytes more than " + std::to_string(t.width) + " x " +
           std::to_string(t.height) + " " + Format(t.pixelFormat) + " takes";
}

} // namespace

// Builds the text without reading or printing; the caller has already looked for the image. The
// common fields come first, then those of the kind, then the blocks or the image name. Text after
// a # is a remark and not a field.
std::string DumpTextureFile(const TextureFileData& t, size_t fileSize, const ImportedImage* referenced,
                            const std::string& lookedFor)
{
    std::string out = "# texture file, " + std::to_string(fileSize) + " bytes\n";
    out += "kind " + std::to_string(t.kind) + " " + kKindNames[t.kind] + "\n";
    if (t.kind == kKindNone || t.kind == kKindMirror) {
        return out;
    }
    out += "size " + std::to_string(t.width) + " x " + std::to_string(t.height) + "\n";
    out += std::string("mipmap ") + (t.mipmap ? "yes" : "no") + "\n";
    out += "pixel-format " + Format(t.pixelFormat) + "\n";
    out += "internal-format " + Format(t.internalFormat) + "\n";
    if (t.kind == kKindAnimated) {
        out += "frames " + std::to_string(t.blocks.size()) + "\n";
        out += "rate " + std::to_string(t.rate) + "\n";
        out += std::string("loop ") + kLoopNames[t.loopMode] + "\n";
    }
    // A cube map without blocks is taken as dynamic, which is how BuildTexture leaves one.
    if (t.kind == kKindCubeMap && t.blocks.empty()) {
        out += "dynamic\n";
        out += "near " + Number(t.nearDistance) + "\n";
        out += "far " + Number(t.farDistance) + "\n";
        out += "update-interval " + std::to_string(t.updateInterval) + "\n";
    }
    // Adds nothing for a dynamic cube map or an image held by name, as blocks is empty for both.
    for (size_t k = 0; k < t.blocks.size(); ++k) {
        const std::string bytes = std::to_string(t.blocks[k].size()) + " bytes" + BlockNote(t, t.blocks[k].size());
        if (t.kind == kKindAnimated) {
            out += "frame " + std::to_string(k) + " " + bytes + "\n";
        } else if (t.kind == kKindCubeMap) {
            out += std::string("face ") + kFaceNames[k] + " " + bytes + "\n";
        } else {
            out += "pixels " + bytes + "\n";
        }
    }
    if (t.kind == kKindImage && t.blocks.empty()) {
        if (!t.hasImageName) {
            out += "# no pixels and no image: the engine makes no GL texture\n";
            return out;
        }
        out += "image " + QuotedText(t.imageName) + "\n";
        if (referenced == nullptr) {
            out += "# the image is not at " + lookedFor + "; its bytes per pixel were not checked\n";
        } else {
            const uint32_t bpp = PixelBytes(t.pixelFormat);
            const std::string found = "# the image decodes to " + std::to_string(referenced->width) + " x " +
                                      std::to_string(referenced->height) + ", " +
                                      std::to_string(referenced->bytesPerPixel) + " bytes per pixel";
            // Bytes per pixel are compared, not the size: a width or height that differs from the
            // record is printed without a remark.
            if (bpp != static_cast<uint32_t>(referenced->bytesPerPixel)) {
                // The engine reads a decoded image in its own layout, whatever
                // the file's pixel format says: say so rather than warn.
                out += found + "; the file says " + Format(t.pixelFormat) + " (" + std::to_string(bpp) +
                       "): the engine uploads it as " + (referenced->bytesPerPixel == 4 ? "GL_RGBA" : "GL_RGB") +
                       ", as it decodes\n";
            } else {
                out += found + "\n";
            }
        }
    }
    return out;
}
