// Mesh file loader: the input becomes a loose resource that FindOrLoadMesh
// loads into the mesh table; nothing is drawn.
//
// A broken file ends the program through FatalError. Here the installed shell
// throws instead (as the play mode's does), and the exception is caught in
// this function, so one process keeps fuzzing. The throw unwinds the
// loader's frames, whose HeldResource gives its reference back on the way;
// a refused file must leave none held. The table and material entries the
// loader made are reset per input.
//
// Beyond not crashing, the loader's promises are checked: only a sound file
// of an indexed type (1 or 2) loads, a loaded mesh's
// corners name vertices and normals inside their arrays, and the fast weld
// gives the pairwise weld's result on the file's own vertices.
#include "kel/geometry/mesh_file.h"
#include "kel/geometry/weld.h"
#include "kel/kel_base.h"
#include "rpk/rpk.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Refusal {};

class FuzzShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string&) override { throw Refusal{}; }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return 0; }
};

FuzzShell shell;

const char* InputPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/mesh-file-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return std::string(name);
    }();
    return path.c_str();
}

void Check(bool promise, const char* what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

void CheckLoaded(const Mesh& mesh)
{
    if (mesh.Kind() == 0) {
        return;
    }
    const MeshGeometry& g = static_cast<const IndexedMesh&>(mesh).geometry;
    for (uint32_t f = 0; f < g.faces.Count(); ++f) {
        for (const MeshCorner& corner : g.faces[f].corners) {
            Check(static_cast<uint32_t>(corner.vertex) < g.vertices.Count(), "a corner names a vertex inside");
            Check(g.normals.Count() == 0 || static_cast<uint32_t>(corner.normal) < g.normals.Count(),
                  "a corner names a normal inside");
        }
    }
    Check(g.faceNormals.Count() == 0 || g.faceNormals.Count() == g.faces.Count(), "one face normal per face");
    Check(g.channels[0].dimension == 0 || g.channels[0].coords2.Count() == 3 * g.faces.Count(),
          "one texture coordinate per corner");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputPath();
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    SetEngineShell(&shell);
    ResetMeshes();
    ResetMaterials();

    MeshFileLayout layout;
    char fault[mesh_file::kFaultSize];
    const bool sound = CheckMeshFile(data, size, &layout, fault, sizeof fault);
    const bool indexed = size > mesh_file::kTypeOffset && (data[mesh_file::kTypeOffset] == mesh_file::kTypeIndexed ||
                                                           data[mesh_file::kTypeOffset] == mesh_file::kTypeFlatMirror);

    // A reference of our own across the load: giving it back must then
    // free the block, which it does only if the loader kept none.
    uint32_t heldSize = 0;
    const bool held = GetRes(path, &heldSize) != nullptr;
    bool refused = true;
    try {
        const int32_t index = FindOrLoadMesh(path);
        refused = false;
        CheckLoaded(GetMesh(index));
    } catch (const Refusal&) {
    }
    if (held) {
        Check(ReleaseRes(path) == 0, refused ? "a refused file is given back" : "the loader gives its resource back");
    }
    if (!refused) Check(sound && indexed, "a broken file, or one of a kind without geometry, is refused");

    if (sound && layout.weld) {
        MeshFileData whole;
        Check(ReadMeshFile(data, size, &whole, fault, sizeof fault), "a checked file decodes");
        const auto count = static_cast<uint32_t>(whole.vertices.size());
        const std::vector<uint32_t> pairwise = WeldMapPairwise(whole.vertices.data(), count, layout.weldTolerance);
        Check(WeldMap(whole.vertices.data(), count, layout.weldTolerance) == pairwise,
              "the fast weld merges as the pairwise weld");
        // Fuzzed meshes are small, so WeldMap takes the hash table; the
        // grouped weld of large meshes is held to the same result here.
        Check(WeldMapGrouped(whole.vertices.data(), count, layout.weldTolerance) == pairwise,
              "the grouped weld merges as the pairwise weld");
    }
    SetEngineShell(nullptr);
    return 0;
}
