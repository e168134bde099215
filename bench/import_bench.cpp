// kelc import of a large model beside assimp's own read of the same file,
// in one run: a generated glTF 2.0 scene (a .gltf with its buffer in a
// .bin beside it) of 1,048,576 triangles in 16 meshes under 16 nodes,
// with normals and texture coordinates.
//
//   import_bench KELC WORKDIR [RUNS]
//
// Each measurement is a process of its own, so its peak memory (the
// largest resident set, from wait4) is its alone:
//   assimp       assimp::Importer::ReadFile with no post-processing
//   assimp+pp    ReadFile with the post-processing kelc import asks for
//   kelc import  the whole command: read, convert, write the folder
// The median of RUNS (default 5) runs of each is printed, with the ratios
// of kelc import to both reads.
#include "import_reader.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes one synthetic glTF model and then times three ways of reading it, round by round. The
// parent hands each job to InChild, which forks, waits and turns the child's wall time and peak
// memory into a Sample. The samples gather in three vectors, Median reduces each to one Sample,
// and the table and ratios come from those. The model has to be on disk before the first fork,
// since the children open it by path. A failing job ends the whole program.
constexpr int kMeshes = 16;
// 16 meshes of 2 sheets of 128 x 128 quads: 16 x 2 x 128 x 128 x 2 triangles.
constexpr int kGrid = 128;
// A mesh thus has 2 x 129 x 129 = 33,282 vertices and 65,536 triangles. The layer number is also
// the height at which its sheet lies.
constexpr int kLayers = 2;

struct Sample {
    double seconds;
    // Holds ru_maxrss, which Linux gives in kilobytes; main divides by 1024 to print MB.
    double peakKb;
};

// Writes WORKDIR/big.gltf and big.bin; the triangle count.
size_t WriteModel(const std::string& dir)
{
    std::vector<uint8_t> bin;
    // Returns the offset of the appended bytes, not a pointer, because a later resize can move the
    // storage. The blocks consist of 4-byte values, so offsets stay multiples of four.
    auto put = [&](const void* data, size_t size) {
        const size_t at = bin.size();
        bin.resize(at + size);
        std::memcpy(bin.data() + at, data, size);
        return at;
    };
    std::string views, accessors, meshes, nodes, top;
    size_t triangles = 0;
    int view = 0;
    for (int m = 0; m < kMeshes; ++m) {
        std::vector<float> positions, normals, uvs;
        std::vector<uint32_t> indices;
        const int side = kGrid + 1;
        for (int layer = 0; layer < kLayers; ++layer) {
            // Index of this layer's first vertex within the mesh: 0, then 129 x 129 = 16,641.
            // Without it the second sheet's triangles would use the first sheet's vertices.
            const uint32_t base = static_cast<uint32_t>(positions.size() / 3);
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const float u = static_cast<float>(x) / kGrid, v = static_cast<float>(y) / kGrid;
                    positions.insert(positions.end(),
                                     {u, 0.1f * std::sin(6.28f * u) * std::cos(6.28f * v) + static_cast<float>(layer),
                                      v});
                    normals.insert(normals.end(), {0, 1, 0});
                    uvs.insert(uvs.end(), {u, v});
                }
            }
            for (int y = 0; y < kGrid; ++y) {
                for (int x = 0; x < kGrid; ++x) {
                    // Corners of one quad, with rows of 129 vertices. In the first layer x = 1, y
                    // = 2 gives a = 259, b = 260, c = 388, d = 389. The two triangles share the
                    // edge from b to c and are wound to face along the normal (0, 1, 0).
                    const uint32_t a = base + y * side + x, b = a + 1, c = a + side, d = c + 1;
                    indices.insert(indices.end(), {a, c, b, b, c, d});
                }
            }
        }
        triangles += indices.size() / 3;
        const size_t vertices = positions.size() / 3;
        const size_t p = put(positions.data(), positions.size() * 4);
        const size_t n = put(normals.data(), normals.size() * 4);
        const size_t t = put(uvs.data(), uvs.size() * 4);
        const size_t i = put(indices.data(), indices.size() * 4);
        // Returns the index of the view it adds; the count runs on across meshes, so the order of
        // the calls is the numbering.
        auto viewOf = [&](size_t offset, size_t size) {
            views += std::string(views.empty() ? "" : ",") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                     ",\"byteLength\":" + std::to_string(size) + "}";
            return view++;
        };
        const int pv = viewOf(p, positions.size() * 4), nv = viewOf(n, normals.size() * 4),
                  tv = viewOf(t, uvs.size() * 4), iv = viewOf(i, indices.size() * 4);
        // Each mesh adds four accessors in the order positions, normals, texture coordinates,
        // indices, so mesh 3 owns 12 to 15. Changing that order means changing the references in
        // the mesh entry too.
        const int a0 = 4 * m;
        accessors += std::string(accessors.empty() ? "" : ",") + "{\"bufferView\":" + std::to_string(pv) +
                     ",\"componentType\":5126,\"count\":" + std::to_string(vertices) +
                     ",\"type\":\"VEC3\",\"min\":[0,-0.1,0],\"max\":[1," + std::to_string(kLayers) + ",1]}," +
                     "{\"bufferView\":" + std::to_string(nv) +
                     ",\"componentType\":5126,\"count\":" + std::to_string(vertices) +
                     ",\"type\":\"VEC3\"},{\"bufferView\":" + std::to_string(tv) +
                     ",\"componentType\":5126,\"count\":" + std::to_string(vertices) +
                     ",\"type\":\"VEC2\"},{\"bufferView\":" + std::to_string(iv) +
                     ",\"componentType\":5125,\"count\":" + std::to_string(indices.size()) + ",\"type\":\"SCALAR\"}";
        meshes += std::string(meshes.empty() ? "" : ",") + "{\"name\":\"sheet" + std::to_string(m) +
                  "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(a0) +
                  ",\"NORMAL\":" + std::to_string(a0 + 1) + ",\"TEXCOORD_0\":" + std::to_string(a0 + 2) +
                  "},\"indices\":" + std::to_string(a0 + 3) + "}]}";
        nodes += std::string(nodes.empty() ? "" : ",") + "{\"name\":\"sheet" + std::to_string(m) +
                 "\",\"mesh\":" + std::to_string(m) + ",\"translation\":[" + std::to_string(m % 4) + ",0," +
                 std::to_string(m / 4) + "]}";
        top += std::string(top.empty() ? "" : ",") + std::to_string(m);
    }
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before a child opens them.
    std::ofstream(dir + "/big.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
    std::ofstream(dir + "/big.gltf") << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" << top
                                     << "]}],\"nodes\":[" << nodes << "],\"meshes\":[" << meshes << "],\"accessors\":["
                                     << accessors << "],\"bufferViews\":[" << views
                                     << "],\"buffers\":[{\"byteLength\":" << bin.size() << ",\"uri\":\"big.bin\"}]}";
    return triangles;
}

// Runs `work` in a child process; its time and peak memory.
template <typename Work>
Sample InChild(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    // _exit leaves alone the stdio buffers copied from the parent. With exit, a model line still
    // waiting in the parent's buffer would be printed again by the child.
    if (child == 0) _exit(work());
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "import_bench: a measured run failed (status %d)\n", status);
        std::exit(1);
    }
    return {seconds, static_cast<double>(usage.ru_maxrss)};
}

// Needs at least one sample. Time and memory are ranked separately, so the two results may come
// from different runs. An even count takes the upper middle value: index 2 of 4.
Sample Median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    Sample m = samples[samples.size() / 2];
    std::vector<double> peaks;
    for (const Sample& s : samples) peaks.push_back(s.peakKb);
    std::sort(peaks.begin(), peaks.end());
    m.peakKb = peaks[peaks.size() / 2];
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: import_bench KELC WORKDIR [RUNS]\n");
        return 2;
    }
    const std::string kelc = argv[1], dir = argv[2];
    // Text that is not a number reads as 0 and is raised to 1, so Median gets a sample.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const size_t triangles = WriteModel(dir);
    const std::string model = dir + "/big.gltf";
    std::printf("model: %zu triangles in %d meshes (%s)\n", triangles, kMeshes, model.c_str());

    std::vector<Sample> plain, processed, imported;
    for (int r = 0; r < runs; ++r) {
        // The importer lives inside the job, so freeing the scene is part of the measured time.
        plain.push_back(InChild([&] {
            Assimp::Importer importer;
            return importer.ReadFile(model, 0) != nullptr ? 0 : 1;
        }));
        processed.push_back(InChild([&] {
            Assimp::Importer importer;
            return importer.ReadFile(model, ImportPostProcessing()) != nullptr ? 0 : 1;
        }));
        const std::string out = dir + "/out" + std::to_string(r);
        imported.push_back(InChild([&] {
            // A successful execl does not return, and the command's own exit status reaches
            // InChild. The 127 reports that KELC could not be started.
            execl(kelc.c_str(), kelc.c_str(), "import", model.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
            return 127;
        }));
        std::string rm = "rm -rf '" + out + "'";
        if (std::system(rm.c_str()) != 0) return 1;
    }
    const Sample a = Median(plain), p = Median(processed), k = Median(imported);
    std::printf("%-12s %9s %12s\n", "", "seconds", "peak MB");
    std::printf("%-12s %9.3f %12.1f\n", "assimp", a.seconds, a.peakKb / 1024.0);
    std::printf("%-12s %9.3f %12.1f\n", "assimp+pp", p.seconds, p.peakKb / 1024.0);
    std::printf("%-12s %9.3f %12.1f\n", "kelc import", k.seconds, k.peakKb / 1024.0);
    std::printf("kelc import / assimp: time %.2fx, peak memory %.2fx\n", k.seconds / a.seconds, k.peakKb / a.peakKb);
    std::printf("kelc import / assimp+pp: time %.2fx, peak memory %.2fx\n", k.seconds / p.seconds, k.peakKb / p.peakKb);
    return 0;
}
