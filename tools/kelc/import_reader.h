// Reading a model for `kelc import` through assimp: the one place that asks
// the library for a scene, with the post-processing the converters rely on
// (every face a triangle, meshes split by primitive type, a normal on every
// vertex, the structure validated), and the list of every file the library
// opened on the way (the model, its buffers, its material libraries), so
// that nothing is written over one of them.
//
// The scene belongs to the reader; the caller may free what it has
// converted (a mesh) to keep the import's memory near assimp's own.
#pragma once

#include <assimp/Importer.hpp>

#include <memory>
#include <string>
#include <vector>

struct aiScene;

class ModelReader {
public:
    ModelReader();
    ~ModelReader();
    ModelReader(const ModelReader&) = delete;
    ModelReader& operator=(const ModelReader&) = delete;

    // The scene, or null with a message that names the model and gives
    // assimp's own reason.
    aiScene* Read(const std::string& path, std::string* error);
    // Frees mesh `index` of the scene, which is null afterwards.
    void FreeMesh(unsigned index);
    // Every file assimp opened, as it named them.
    const std::vector<std::string>& InputFiles() const { return inputs_; }

private:
    Assimp::Importer importer_;
    std::unique_ptr<aiScene> scene_;
    std::vector<std::string> inputs_;
};

// The post-processing steps Read asks for (the benchmark reads with them too).
unsigned ImportPostProcessing();
