// `kelc texture`; see texture_command.h.
#include "texture_command.h"

#include "atomic_file.h"
#include "file_identity.h"
#include "file_names.h"
#include "image_import.h"
#include "kel/materials/texture_file.h"
#include "kel/message_text.h"
#include "read_file.h"
#include "texture_dump.h"

#include <squish.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace texture_file;

namespace {

const char kTextureUsage[] =
    "usage: kelc texture IMAGE -o OUT [--mipmap] [--dxt1|--dxt5]\n"
    "       kelc texture IMAGE --reference NAME -o OUT [--mipmap]\n"
    "       kelc texture --frames IMAGE... --rate R [--loop hold|pingpong|wrap] -o OUT [--mipmap] [--dxt1|--dxt5]\n"
    "       kelc texture --cube +X -X +Y -Y +Z -Z -o OUT [--mipmap] [--dxt1|--dxt5]\n"
    "       kelc texture --dynamic --near N --far F [--size S] [--interval TICKS] -o OUT\n";

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n%s", EscapeForMessage(problem).c_str(), kTextureUsage);
    return 2;
}

int Fail(const std::string& problem)
{
    std::fprintf(stderr, "kelc: %s\n", EscapeForMessage(problem).c_str());
    return 1;
}

enum class Shape { kNone, kImage, kFrames, kCube, kDynamic };

// The have flags tell an option that was given from its default: --interval 0 stores the default
// value, yet still counts as given when the shapes are checked.
struct TextureOptions {
    Shape shape = Shape::kNone;
    std::vector<std::string> images;
    std::string output;
    bool haveReference = false;
    std::string reference;
    bool mipmap = false;
    int dxt = 0; // 0, 1 or 5
    bool haveRate = false;
    long rate = 0;
    bool haveLoop = false;
    int16_t loop = kLoopWrap;
    bool haveNear = false, haveFar = false, haveSize = false, haveInterval = false;
    double nearDistance = 0, farDistance = 0;
    long size = 256;
    long interval = 0;
};

// True when the whole text is a number from low to high. *value can be written even on failure, so
// it counts only after true.
bool ParseInteger(const std::string& text, long low, long high, long* value)
{
    // strtol would read an empty text as 0 with end at the terminator, and a range that includes 0
    // would let it through.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would make a good
    // number fail.
    errno = 0;
    *value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && *value >= low && *value <= high;
}

bool ParseFloat(const std::string& text, double* value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan" without an error, hence the last test.
    return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// A lone "-" is not an option and so passes for an image name.
bool IsOption(const std::string& text)
{
    return text.size() > 1 && text[0] == '-';
}

// Empty when the command line makes sense, else what is wrong with it.
std::string ParseTextureOptions(const std::vector<std::string>& args, TextureOptions* o)
{
    auto setShape = [&](Shape shape) {
        const bool fresh = o->shape == Shape::kNone;
        o->shape = shape;
        return fresh;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::string text;
        if (a == "-o" || a == "--reference" || a == "--rate" || a == "--loop" || a == "--near" || a == "--far" ||
            a == "--size" || a == "--interval") {
            if (!hasValue) {
                return a + " needs a value";
            }
            // The value is taken as it stands, even with a leading dash: --near -1 is read as the
            // number -1, not as an option.
            text = args[++i];
        }
        if (a == "-o") {
            o->output = text;
        } else if (a == "--reference") {
            o->haveReference = true;
            o->reference = text;
        } else if (a == "--rate") {
            o->haveRate = true;
            if (!ParseInteger(text, 1, INT16_MAX, &o->rate)) {
                return "--rate needs a whole number from 1 to 32767";
            }
        } else if (a == "--loop") {
            o->haveLoop = true;
            if (text == "hold") {
                o->loop = kLoopHold;
            } else if (text == "pingpong") {
                o->loop = kLoopPingPong;
            } else if (text == "wrap") {
                o->loop = kLoopWrap;
            } else {
                return "--loop takes hold, pingpong or wrap";
            }
        } else if (a == "--near" || a == "--far") {
            (a == "--near" ? o->haveNear : o->haveFar) = true;
            if (!ParseFloat(text, a == "--near" ? &o->nearDistance : &o->farDistance)) {
                return a + " needs a number";
            }
        } else if (a == "--size") {
            o->haveSize = true;
            // A power of two has a single bit, which subtracting 1 clears: 256 & 255 is 0, while
            // 96 & 95 is 64. The range is tested first, so size is at least 1 here.
            if (!ParseInteger(text, 1, 4096, &o->size) || (o->size & (o->size - 1)) != 0) {
                return "--size needs a power of two from 1 to 4096";
            }
        } else if (a == "--interval") {
            o->haveInterval = true;
            if (!ParseInteger(text, 0, UINT16_MAX, &o->interval)) {
                return "--interval needs a whole number of ticks from 0 to 65535";
            }
        } else if (a == "--mipmap") {
            o->mipmap = true;
        } else if (a == "--dxt1" || a == "--dxt5") {
            const int dxt = a == "--dxt1" ? 1 : 5;
            if (o->dxt != 0 && o->dxt != dxt) {
                return "--dxt1 and --dxt5 together";
            }
            o->dxt = dxt;
        } else if (a == "--frames") {
            if (!setShape(Shape::kFrames)) {
                return "more than one of IMAGE, --frames, --cube and --dynamic";
            }
            // Takes names up to the next option or the end, moving i past them so that the outer
            // loop does not see them again.
            while (i + 1 < args.size() && !IsOption(args[i + 1])) {
                o->images.push_back(args[++i]);
            }
            if (o->images.empty()) {
                return "--frames needs at least one image";
            }
        } else if (a == "--cube") {
            if (!setShape(Shape::kCube)) {
                return "more than one of IMAGE, --frames, --cube and --dynamic";
            }
            // Stops after six names. A seventh is left to the outer loop, which takes it for a
            // plain image and refuses it as a second input.
            while (i + 1 < args.size() && !IsOption(args[i + 1]) && o->images.size() < kCubeFaceCount) {
                o->images.push_back(args[++i]);
            }
            if (o->images.size() != kCubeFaceCount) {
                return "--cube needs six images: +X -X +Y -Y +Z -Z";
            }
        } else if (a == "--dynamic") {
            if (!setShape(Shape::kDynamic)) {
                return "more than one of IMAGE, --frames, --cube and --dynamic";
            }
        } else if (IsOption(a)) {
            return "unknown option " + a;
        } else {
            if (!setShape(Shape::kImage)) {
                return o->shape == Shape::kImage ? "more than one input image"
                                                 : "more than one of IMAGE, --frames, --cube and --dynamic";
            }
            o->images.push_back(a);
        }
    }
    // Options may come in any order, so what depends on several of them is checked here, once the
    // whole line is read. The first failing check decides the message.
    if (o->output.empty()) {
        return "no output file (-o OUT)";
    }
    if (o->shape == Shape::kNone) {
        return "no input: give IMAGE, --frames, --cube or --dynamic";
    }
    if (o->haveReference && o->shape != Shape::kImage) {
        return "--reference names the image of a single image texture";
    }
    if (o->haveReference && o->reference.empty()) {
        return "--reference needs a name";
    }
    if (o->dxt != 0 && (o->haveReference || o->shape == Shape::kDynamic)) {
        return "--dxt1 and --dxt5 compress stored pixels; a texture with --reference or --dynamic stores none";
    }
    if ((o->haveRate || o->haveLoop) && o->shape != Shape::kFrames) {
        return "--rate and --loop are for --frames";
    }
    if (o->shape == Shape::kFrames && !o->haveRate) {
        return "--frames needs --rate R (a new frame every 5 / R ticks)";
    }
    const bool dynamicOptions = o->haveNear || o->haveFar || o->haveSize || o->haveInterval;
    if (dynamicOptions && o->shape != Shape::kDynamic) {
        return "--near, --far, --size and --interval are for --dynamic";
    }
    if (o->shape == Shape::kDynamic) {
        if (!o->haveNear || !o->haveFar) {
            return "--dynamic needs --near N and --far F";
        }
        if (!(o->nearDistance > 0) || !(o->farDistance > o->nearDistance)) {
            return "--near must be above 0 and --far above --near";
        }
    }
    return {};
}

// The S3TC blocks of an image, through libsquish (which takes R, G, B, A).
std::vector<uint8_t> Compress(const ImportedImage& image, int dxt)
{
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Alpha starts at 255, so a 3 byte image, for which the loop below fills R, G and B, comes out
    // opaque.
    std::vector<uint8_t> rgba(pixels * 4, 255);
    for (size_t p = 0; p < pixels; ++p) {
        for (int c = 0; c < image.bytesPerPixel; ++c) {
            rgba[4 * p + c] = image.pixels[p * image.bytesPerPixel + c];
        }
    }
    const int flags = dxt == 1 ? squish::kDxt1 : squish::kDxt5;
    // libsquish codes blocks of 4 x 4 pixels and rounds partial ones up: a 6 x 6 image takes 2 x 2
    // blocks, so 32 bytes as DXT1 at 8 a block and 64 as DXT5 at 16.
    std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(image.width, image.height, flags)));
    squish::CompressImage(rgba.data(), image.width, image.height, blocks.data(), flags);
    return blocks;
}

uint32_t PixelFormatFor(int bytesPerPixel, int dxt)
{
    // DXT5 blocks have an alpha part, so a 3 byte image gets the RGBA format too, with the opaque
    // alpha that Compress fills in. DXT1 keeps the two apart.
    if (dxt == 5) {
        return kFormatRgbaDxt5;
    }
    if (dxt == 1) {
        return bytesPerPixel == 4 ? kFormatRgbaDxt1 : kFormatRgbDxt1;
    }
    return bytesPerPixel == 4 ? kFormatRgba : kFormatRgb;
}

std::string Describe(const ImportedImage& image)
{
    return std::to_string(image.width) + " x " + std::to_string(image.height) + ", " +
           std::to_string(image.bytesPerPixel) + " bytes per pixel";
}

// The texture file record for the options; false with an error naming the
// file at fault.
bool BuildTexture(const TextureOptions& o, TextureFileData* t, std::string* error)
{
    t->mipmap = o.mipmap ? 1 : 0;
    // There are no images to read, and returning here leaves blocks empty, which the dump takes as
    // the sign of a dynamic cube map.
    if (o.shape == Shape::kDynamic) {
        t->kind = kKindCubeMap;
        // The parser has limited size to 4096 and interval to 65535, so the casts to 16 bits lose
        // nothing.
        t->width = t->height = static_cast<uint16_t>(o.size);
        t->pixelFormat = t->internalFormat = kFormatRgb;
        t->nearDistance = static_cast<float>(o.nearDistance);
        t->farDistance = static_cast<float>(o.farDistance);
        t->updateInterval = static_cast<uint16_t>(o.interval);
        return true;
    }
    // The parser lets no other shape through without an image, so images[0] exists. The vector has
    // its full size from the start, which keeps references into it valid.
    std::vector<ImportedImage> images(o.images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        if (!ImportImage(o.images[i], &images[i], error)) {
            return false;
        }
        const ImportedImage& first = images[0];
        const ImportedImage& image = images[i];
        // The record has one width, height and format for the whole set of blocks, so a mixed set
        // cannot be stored. The first image is compared with itself and passes.
        if (image.width != first.width || image.height != first.height || image.bytesPerPixel != first.bytesPerPixel) {
            *error = o.images[i] + ": " + Describe(image) + "; " + o.images[0] + " is " + Describe(first) + " (every " +
                     (o.shape == Shape::kCube ? "face" : "frame") + " must match)";
            return false;
        }
    }
    const ImportedImage& first = images[0];
    // Testing the first face is enough, since the loop has shown the others to match it.
    if (o.shape == Shape::kCube && first.width != first.height) {
        *error = o.images[0] + ": " + Describe(first) + "; cube faces must be square";
        return false;
    }
    t->kind = o.shape == Shape::kFrames ? kKindAnimated : o.shape == Shape::kCube ? kKindCubeMap : kKindImage;
    t->width = static_cast<uint16_t>(first.width);
    t->height = static_cast<uint16_t>(first.height);
    t->pixelFormat = t->internalFormat = PixelFormatFor(first.bytesPerPixel, o.dxt);
    if (o.shape == Shape::kFrames) {
        t->rate = static_cast<int16_t>(o.rate);
        t->loopMode = o.loop;
    }
    // The image was still decoded, since the size and pixel format above come from it; its pixels
    // are dropped and blocks stays empty.
    if (o.haveReference) {
        t->hasImageName = true;
        t->imageName = o.reference;
        return true;
    }
    // Blocks keep the order of the command line. For a cube that must be +X -X +Y -Y +Z -Z, as the
    // blocks carry no label of their own.
    for (const ImportedImage& image : images) {
        t->blocks.push_back(o.dxt != 0 ? Compress(image, o.dxt) : image.pixels);
    }
    return true;
}

} // namespace

// Runs in stages that each stop at the first problem: parse the options, compare output with
// inputs, build the record, encode it in memory, write the file. Writing comes last, so a bad
// image or record leaves an existing output as it was.
int TextureCommand(const std::vector<std::string>& args)
{
    TextureOptions options;
    const std::string problem = ParseTextureOptions(args, &options);
    if (!problem.empty()) {
        return Usage(problem);
    }
    // The list also holds the IMAGE given with --reference, so that file is covered too, though
    // its pixels are not stored.
    if (const std::string same = tool_files::OutputOverInput(options.output, options.images); !same.empty()) {
        return Fail(same);
    }
    TextureFileData texture;
    std::string error;
    if (!BuildTexture(options, &texture, &error)) {
        return Fail(error);
    }
    std::vector<uint8_t> bytes;
    if (!WriteTextureFile(texture, &bytes, &error)) {
        return Fail(options.output + ": " + error);
    }
    error = tool_files::WriteFileAtomically(options.output, bytes);
    return error.empty() ? 0 : Fail(error);
}

bool IsTextureFileToDump(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return texture_file::HasWriterSignature(bytes.data(), bytes.size()) || EndsWithNoCase(path, ".tex");
}

// Reads the record, tries to find an image it names, and prints both. A texture file that cannot
// be read ends in status 1, but a missing image does not: it becomes a remark in the dump.
int DumpTexture(const std::string& path, const std::vector<uint8_t>& bytes)
{
    TextureFileData texture;
    char fault[kFaultSize];
    if (!ReadTextureFile(bytes.data(), bytes.size(), &texture, fault, sizeof fault)) {
        return Fail("bad texture file \"" + path + "\": " + fault);
    }
    // A named image is looked for beside the texture file, its Windows
    // separators read as folders, as the demo's loose files are.
    ImportedImage image;
    std::string lookedFor;
    bool found = false;
    if (texture.hasImageName) {
        std::string name = texture.imageName;
        for (char& c : name) {
            c = c == '\\' ? '/' : c;
        }
        // lexically_normal folds . and .. by text alone, without touching the disk: the name
        // ..\img\a.png in maps/b.tex gives img/a.png.
        lookedFor = (std::filesystem::path(path).parent_path() / name).lexically_normal().string();
        std::string ignored;
        // The text of a failure is dropped; a null image and lookedFor tell the dump enough to
        // report it.
        found = ImportImage(lookedFor, &image, &ignored);
    }
    std::fputs(DumpTextureFile(texture, bytes.size(), found ? &image : nullptr, lookedFor).c_str(), stdout);
    // Output can wait in the buffer of stdout, so a full disk may show up here first; without the
    // flush the status would be 0.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the dump");
}
