// Key interpolation by format; see import_interpolation.h.
#include "import_interpolation.h"

#include "file_names.h"
#include "import_cubic_spline.h"
#include "read_file.h"

#include <assimp/scene.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace {

using Key = std::tuple<unsigned, std::string, std::string>; // animation, node, slot

// Answers, for an animation, node and slot, how the keys are joined and, for cubic glTF tracks,
// which sampled rows replace them. KeySourceFor chooses by the file's extension; for glTF it calls
// ReadGltf, which parses the file once and fills these maps, sampling the cubic tracks of named
// nodes as it goes. The two lookups it returns share ownership of the result, so the maps live as
// long as either of them.
struct GltfInterpolation {
    std::map<Key, KeyInterpolation> byChannel;
    std::map<unsigned, KeyInterpolation> byAnimation;        // the first channel's, for nodes without a name
    std::map<Key, std::vector<std::vector<double>>> sampled; // cubic-spline channels
};

// The JSON of a .gltf file, or the JSON chunk of a .glb one, and the
// .glb's binary chunk.
std::string GltfJson(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* binary)
{
    // Builds the number from little-endian bytes whatever the host's order. The caller makes sure
    // that four bytes exist at the position.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    // A .glb has a 12-byte header, then chunks of length, type and data, so the first chunk's
    // length is at 12, its type at 16 and its data at 20. Anything without the magic word is taken
    // as plain JSON text.
    if (bytes.size() >= 20 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
        const uint32_t length = u32(12);
        if (std::memcmp(bytes.data() + 16, "JSON", 4) != 0 || length > bytes.size() - 20) return {};
        // With a JSON length of 100 the next chunk starts at 120: its length is there, its type at
        // 124 and its data at 128.
        const size_t next = 20 + static_cast<size_t>(length);
        if (bytes.size() >= next + 8 && std::memcmp(bytes.data() + next + 4, "BIN\0", 4) == 0) {
            const uint32_t binLength = u32(next);
            // A binary chunk longer than the file leaves binary empty, but the JSON is still
            // returned, so the interpolation kinds can be read.
            if (binLength <= bytes.size() - next - 8) {
                binary->assign(bytes.begin() + static_cast<std::ptrdiff_t>(next + 8),
                               bytes.begin() + static_cast<std::ptrdiff_t>(next + 8 + binLength));
            }
        }
        return std::string(bytes.begin() + 20, bytes.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return std::string(bytes.begin(), bytes.end());
}

KeyInterpolation KindOf(const nlohmann::json& sampler)
{
    // Linear is glTF's default when a sampler names no interpolation; unknown names get it too.
    if (!sampler.is_object() || !sampler.contains("interpolation") || !sampler["interpolation"].is_string()) {
        return KeyInterpolation::kLinear;
    }
    const std::string name = sampler["interpolation"].get<std::string>();
    if (name == "STEP") return KeyInterpolation::kStep;
    if (name == "CUBICSPLINE") return KeyInterpolation::kSmooth;
    return KeyInterpolation::kLinear;
}

std::shared_ptr<GltfInterpolation> ReadGltf(const std::string& path)
{
    // Never null: on failure the maps are just empty, so the lookups need no check of their own.
    auto out = std::make_shared<GltfInterpolation>();
    const std::optional<std::vector<uint8_t>> bytes = tool_files::ReadWholeFile(path);
    if (!bytes) return out;
    std::vector<uint8_t> binary;
    // With exceptions turned off, malformed text gives a discarded value, which the is_object test
    // below rejects.
    const nlohmann::json doc = nlohmann::json::parse(GltfJson(*bytes, &binary), nullptr, false);
    if (!doc.is_object() || !doc.contains("animations") || !doc["animations"].is_array()) return out;
    std::optional<GltfBuffers> buffers; // read when a cubic track needs them
    // A named array, so that the reference below has something to bind to when the document has no
    // nodes.
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& nodes = doc.contains("nodes") && doc["nodes"].is_array() ? doc["nodes"] : empty;
    const nlohmann::json& animations = doc["animations"];
    for (size_t a = 0; a < animations.size(); ++a) {
        const nlohmann::json& animation = animations[a];
        if (!animation.is_object() || !animation.contains("channels") || !animation.contains("samplers")) continue;
        const nlohmann::json& channels = animation["channels"];
        const nlohmann::json& samplers = animation["samplers"];
        if (!channels.is_array() || !samplers.is_array()) continue;
        for (const nlohmann::json& channel : channels) {
            if (!channel.is_object() || !channel.contains("sampler") || !channel["sampler"].is_number_unsigned() ||
                !channel.contains("target") || !channel["target"].is_object()) {
                continue;
            }
            const size_t s = channel["sampler"].get<size_t>();
            const nlohmann::json& target = channel["target"];
            if (s >= samplers.size() || !target.contains("path") || !target["path"].is_string()) continue;
            const KeyInterpolation kind = KindOf(samplers[s]);
            // insert keeps an entry that exists, so the first usable channel decides for its
            // animation. byChannel below is assigned instead, so there the last of several equal
            // keys wins.
            out->byAnimation.insert({static_cast<unsigned>(a), kind});
            const std::string what = target["path"].get<std::string>();
            // The lookups use "position" for what glTF calls "translation"; other paths keep their
            // names.
            const std::string slot = what == "translation" ? "position" : what;
            if (!target.contains("node") || !target["node"].is_number_unsigned()) continue;
            const size_t n = target["node"].get<size_t>();
            if (n < nodes.size() && nodes[n].is_object() && nodes[n].contains("name") && nodes[n]["name"].is_string()) {
                const Key key{static_cast<unsigned>(a), nodes[n]["name"].get<std::string>(), slot};
                out->byChannel[key] = kind;
                // Other paths, such as morph weights, are not sampled: SampleCubicTrack reads
                // elements of 3 or 4 values only.
                if (kind == KeyInterpolation::kSmooth &&
                    (slot == "position" || slot == "rotation" || slot == "scale")) {
                    // Loaded once, at the first cubic track, so files without one never pay for
                    // reading their buffers.
                    if (!buffers)
                        buffers = ReadGltfBuffers(doc, binary, std::filesystem::path(path).parent_path().string());
                    std::vector<std::vector<double>> rows = SampleCubicTrack(doc, *buffers, samplers[s],
                                                                             slot == "rotation");
                    // A track that could not be sampled gets no entry, and its lookup then returns
                    // null.
                    if (!rows.empty()) out->sampled[key] = std::move(rows);
                }
            }
        }
    }
    return out;
}

} // namespace

KeySource KeySourceFor(const std::string& modelPath, const aiScene& scene)
{
    KeySource source;
    source.interpolation = [](unsigned, const std::string&, const std::string&) { return KeyInterpolation::kLinear; };
    // Without animations there are no keys to ask about, so the model file is not read a second
    // time.
    if (scene.mNumAnimations == 0) return source;
    if (EndsWithNoCase(modelPath, ".3ds")) {
        source.interpolation = [](unsigned, const std::string&, const std::string&) {
            return KeyInterpolation::kSmooth;
        };
    } else if (EndsWithNoCase(modelPath, ".gltf") || EndsWithNoCase(modelPath, ".glb")) {
        std::shared_ptr<GltfInterpolation> gltf = ReadGltf(modelPath);
        // Captures the shared pointer by value, since the lookup outlives this function.
        source.interpolation = [gltf](unsigned animation, const std::string& node, const std::string& slot) {
            auto found = gltf->byChannel.find({animation, node, slot});
            if (found != gltf->byChannel.end()) return found->second;
            // A node without a name, or one the file names differently, has no channel entry and
            // gets the kind of the animation's first channel.
            auto first = gltf->byAnimation.find(animation);
            return first != gltf->byAnimation.end() ? first->second : KeyInterpolation::kLinear;
        };
        source.sampled = [gltf](unsigned animation, const std::string& node,
                                const std::string& slot) -> const std::vector<std::vector<double>>* {
            // The pointer leads into the shared map, which is not changed once ReadGltf returns;
            // it is good only while a copy of one of the lookups exists.
            auto found = gltf->sampled.find({animation, node, slot});
            return found != gltf->sampled.end() ? &found->second : nullptr;
        };
    }
    return source;
}
