// Reading a model through assimp; see import_reader.h.
#include "import_reader.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <exception>

namespace {

// The library's file access, with a note of every file it opens.
class RecordingIOSystem final : public Assimp::DefaultIOSystem {
public:
    explicit RecordingIOSystem(std::vector<std::string>* opened) : opened_(opened) {}

    Assimp::IOStream* Open(const char* file, const char* mode) override
    {
        Assimp::IOStream* stream = DefaultIOSystem::Open(file, mode);
        if (stream != nullptr) opened_->push_back(file);
        return stream;
    }

private:
    std::vector<std::string>* opened_;
};

} // namespace

unsigned ImportPostProcessing()
{
    return aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals |
        aiProcess_ValidateDataStructure;
}

ModelReader::ModelReader()
{
    importer_.SetIOHandler(new RecordingIOSystem(&inputs_)); // the importer owns it
    // Keep points and lines as meshes of their own, so that they can be named
    // as left out rather than vanish.
    importer_.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
}

ModelReader::~ModelReader() = default;

void ModelReader::FreeMesh(unsigned index)
{
    if (scene_ != nullptr && index < scene_->mNumMeshes) {
        delete scene_->mMeshes[index];
        scene_->mMeshes[index] = nullptr;
    }
}

aiScene* ModelReader::Read(const std::string& path, std::string* error)
{
    const aiScene* scene = nullptr;
    try {
        scene = importer_.ReadFile(path, ImportPostProcessing());
    } catch (const std::exception& e) {
        // The library reports its errors as results; anything else that
        // escapes it (memory running out on a huge count) ends the import.
        *error = path + ": cannot be read: " + e.what();
        return nullptr;
    }
    if (scene == nullptr) {
        *error = path + ": cannot be read: " + importer_.GetErrorString();
        return nullptr;
    }
    if ((scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr) {
        *error = path + ": cannot be read: the file holds no complete scene";
        return nullptr;
    }
    scene_.reset(importer_.GetOrphanedScene());
    return scene_.get();
}
