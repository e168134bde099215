// Texture files for the import; see import_textures.h.
#include "import_textures.h"

#include "image_import.h"
#include "kel/materials/texture_file.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Turns the texture names of a model into texture files held in memory. TextureFor answers from
// made_ and calls Make for a new name; Make takes the image embedded in the scene or, failing
// that, the file FindImageFile leads to, decodes it and appends the finished file to the caller's
// list. When something fails, Make adds a note and returns an empty name, so the caller can carry
// on. The scene, names, notes and list are borrowed from the caller and must outlive the importer.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "%20" and the like, as glTF and Collada write their URIs.
std::string DecodePercents(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there, so "100%" and a final "%2" stay as they are. "a%20b" becomes
        // "a b". The result is not decoded again: "%2520" gives "%20".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsRegularFile(const fs::path& path)
{
    std::error_code ignored;
    // The overload with an error code does not throw; a path that cannot be examined simply counts
    // as no file.
    return fs::is_regular_file(path, ignored);
}

// An embedded texture's pixels: compressed (a PNG or JPEG file in memory),
// or raw texels (B, G, R, A each), turned into rows of R, G, B, A.
bool DecodeEmbedded(const aiTexture& texture, const std::string& name, ImportedImage* image, std::string* error)
{
    // In assimp a height of 0 marks a compressed image, and mWidth is then its size in bytes, not
    // in pixels.
    if (texture.mHeight == 0) {
        return DecodeImage(reinterpret_cast<const uint8_t*>(texture.pcData), texture.mWidth, name, image, error);
    }
    if (texture.mWidth > 65535 || texture.mHeight > 65535) {
        *error = name + ": " + std::to_string(texture.mWidth) + " x " + std::to_string(texture.mHeight) +
                 " is too large for a texture";
        return false;
    }
    image->width = static_cast<int32_t>(texture.mWidth);
    image->height = static_cast<int32_t>(texture.mHeight);
    image->bytesPerPixel = 4;
    // Widened before multiplying: at 65535 x 65535 the four bytes per texel would not fit in 32
    // bits.
    const size_t count = static_cast<size_t>(texture.mWidth) * texture.mHeight;
    image->pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const aiTexel& t = texture.pcData[i];
        image->pixels[4 * i] = t.r;
        image->pixels[4 * i + 1] = t.g;
        image->pixels[4 * i + 2] = t.b;
        image->pixels[4 * i + 3] = t.a;
    }
    return true;
}

} // namespace

TextureImporter::TextureImporter(const aiScene& scene, std::string modelFolder, ImportNames* fileNames,
                                 ImportNotes* notes, std::vector<ImportedFile>* files)
    : scene_(scene)
    , modelFolder_(std::move(modelFolder))
    , fileNames_(fileNames)
    , notes_(notes)
    , files_(files)
{
}

std::string TextureImporter::TextureFor(const std::string& path)
{
    auto found = made_.find(path);
    if (found != made_.end()) return found->second;
    const std::string name = Make(path);
    // An empty result is remembered too, so an unusable image is tried and noted once, however
    // many materials name it.
    made_[path] = name;
    return name;
}

std::string TextureImporter::FindImageFile(const std::string& given) const
{
    std::string path = given;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    std::replace(path.begin(), path.end(), '\\', '/');
    // The name as written comes first, so a file really called "a%20b.png" wins over "a b.png".
    for (const std::string& candidate : {path, DecodePercents(path)}) {
        const fs::path p = fs::path(candidate).is_absolute() ? fs::path(candidate) : fs::path(modelFolder_) / candidate;
        if (IsRegularFile(p)) return p.string();
    }
    // By its last part, in any letter case, beside the model.
    const std::string last = Lower(fs::path(DecodePercents(path)).filename().string());
    // A name ending in a separator, such as "maps/", has no last part to look for.
    if (last.empty()) return {};
    std::error_code error;
    // An empty model folder means the current one. A folder that cannot be read sets the error and
    // ends the loop, which leaves the image not found. If several names differ only in letter
    // case, the first that the directory yields is taken, and that order is not specified.
    for (fs::directory_iterator it(modelFolder_.empty() ? "." : modelFolder_, error), end; !error && it != end;
         it.increment(error)) {
        if (Lower(it->path().filename().string()) == last && IsRegularFile(it->path())) return it->path().string();
    }
    return {};
}

std::string TextureImporter::Make(const std::string& path)
{
    ImportedImage image;
    std::string error, stem;
    const aiTexture* embedded = scene_.GetEmbeddedTexture(path.c_str());
    if (embedded != nullptr) {
        stem = embedded->mFilename.length > 0 ? fs::path(embedded->mFilename.C_Str()).stem().string() : "embedded";
        if (!DecodeEmbedded(*embedded, "the embedded image " + path, &image, &error)) {
            notes_->Add(error + "; its material is left untextured");
            return {};
        }
    } else {
        const std::string file = FindImageFile(path);
        if (file.empty()) {
            notes_->Add("texture \"" + path + "\" not found; its material is left untextured");
            return {};
        }
        // Recorded before decoding, so a file that turns out to be broken is still listed among
        // the inputs.
        imageFiles_.push_back(file);
        stem = fs::path(file).stem().string();
        if (!ImportImage(file, &image, &error)) {
            notes_->Add(error + "; its material is left untextured");
            return {};
        }
    }
    // Width and height are narrowed to 16 bits below, where 65536 would turn into 0. Images from
    // DecodeImage and ImportImage get this check here; raw texels already had it in
    // DecodeEmbedded.
    if (image.width > 65535 || image.height > 65535) {
        notes_->Add(path + ": too large for a texture; its material is left untextured");
        return {};
    }
    TextureFileData texture;
    texture.kind = texture_file::kKindImage;
    texture.width = static_cast<uint16_t>(image.width);
    texture.height = static_cast<uint16_t>(image.height);
    texture.mipmap = 1;
    texture.pixelFormat = texture.internalFormat = image.bytesPerPixel == 4 ? texture_file::kFormatRgba
                                                                            : texture_file::kFormatRgb;
    texture.blocks.push_back(std::move(image.pixels));
    ImportedFile out;
    out.name = fileNames_->Take(stem, "texture", ".tex");
    if (!WriteTextureFile(texture, &out.bytes, &error)) {
        notes_->Add(path + ": " + error + "; its material is left untextured");
        return {};
    }
    files_->push_back(std::move(out));
    // `out` has been moved from, so the name is read from the list's new last element.
    return files_->back().name;
}
