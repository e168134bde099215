// Texture files for `kelc import`: a material's diffuse (base colour)
// texture, from an image file that the model names or an image embedded in
// it (a .glb, a data URI, an FBX with its textures inside).
//
// The image is decoded by the engine's own readers (PNG, JPEG) and its
// pixels stored in the texture file, mipmapped: the engine then loads the
// texture without decoding anything. An image that cannot be found or
// decoded (another format, broken) leaves its material untextured, with a
// note; it never fails the import.
//
// A file name the model gives is its own: backslashes are taken as folder
// separators, a relative name counts from the model's folder, and a name
// that does not lead to a file is looked for by its last part in the
// model's folder, in any letter case (models made on Windows name textures
// so).
#pragma once

#include "import_names.h"
#include "import_notes.h"
#include "import_scene.h"

#include <map>
#include <string>
#include <vector>

struct aiScene;

class TextureImporter {
public:
    TextureImporter(const aiScene& scene, std::string modelFolder, ImportNames* fileNames, ImportNotes* notes,
                    std::vector<ImportedFile>* files);

    // The texture file for the model's texture name `path` (made on first
    // use, shared afterwards); empty when the image cannot be used.
    std::string TextureFor(const std::string& path);
    // The image files read, for the never-over-an-input check.
    const std::vector<std::string>& ImageFiles() const { return imageFiles_; }

private:
    std::string Make(const std::string& path);
    std::string FindImageFile(const std::string& path) const;

    const aiScene& scene_;
    std::string modelFolder_;
    ImportNames* fileNames_;
    ImportNotes* notes_;
    std::vector<ImportedFile>* files_;
    std::map<std::string, std::string> made_;
    std::vector<std::string> imageFiles_;
};
