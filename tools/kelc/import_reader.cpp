// Reading a model through assimp; see import_reader.h.
#include "import_reader.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A hostile count makes some of assimp's readers allocate until the machine
// runs out (a 309-byte OFF file takes 16 GB). While the library reads, the
// process's address space is held to what it uses now plus half the
// machine's memory, so such a file ends in std::bad_alloc, a clean refusal,
// rather than in the system's out-of-memory killer. AddressSanitizer
// reserves terabytes of address space up front, so its builds read without
// the hold.
class AddressSpaceHold {
public:
    AddressSpaceHold()
    {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        const long page = sysconf(_SC_PAGESIZE);
        const long pages = sysconf(_SC_PHYS_PAGES);
        if (page <= 0 || pages <= 0 || getrlimit(RLIMIT_AS, &old_) != 0) return;
        const rlim_t budget = static_cast<rlim_t>(pages) / 2 * static_cast<rlim_t>(page);
        const rlim_t limit = UsedAddressSpace() + budget;
        if (old_.rlim_cur != RLIM_INFINITY && old_.rlim_cur <= limit) return;
        rlimit held = old_;
        held.rlim_cur = limit;
        held_ = setrlimit(RLIMIT_AS, &held) == 0;
#endif
    }
    ~AddressSpaceHold()
    {
        if (held_) setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceHold(const AddressSpaceHold&) = delete;
    AddressSpaceHold& operator=(const AddressSpaceHold&) = delete;

private:
    static rlim_t UsedAddressSpace()
    {
        unsigned long long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    }

    rlimit old_{};
    bool held_ = false;
};

// The library's file access, with a note of every file it opens.
class RecordingIOSystem final : public Assimp::DefaultIOSystem {
public:
    explicit RecordingIOSystem(std::vector<std::string>* opened)
        : opened_(opened)
    {
    }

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
    return aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure;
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
        const AddressSpaceHold hold;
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
