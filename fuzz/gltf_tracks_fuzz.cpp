// kelc import's own reading of glTF animation tracks (import_cubic_spline.h)
// on arbitrary JSON: accessors, views and buffers that lie, counts that do
// not fit, times that run backwards. Beyond not crashing, what a track gives
// is checked: ticks rising from 0 and no further than the keys allow,
// finite values, and rotations of unit length.
#include "import_cubic_spline.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_object() || !doc.contains("animations") || !doc["animations"].is_array()) return 0;
    // Only data URIs: no file beside the model is read.
    const GltfBuffers buffers = ReadGltfBuffers(doc, {}, "/nonexistent-folder");
    for (const nlohmann::json& animation : doc["animations"]) {
        if (!animation.is_object() || !animation.contains("samplers") || !animation["samplers"].is_array()) continue;
        for (const nlohmann::json& sampler : animation["samplers"]) {
            for (bool rotation : {false, true}) {
                const std::vector<std::vector<double>> rows = SampleCubicTrack(doc, buffers, sampler, rotation);
                double previous = -1;
                for (const std::vector<double>& row : rows) {
                    Require(row.size() == (rotation ? 5u : 4u));
                    Require(row[0] > previous && row[0] >= 0 && row[0] <= 1e9);
                    previous = row[0];
                    double length = 0;
                    for (size_t i = 1; i < row.size(); ++i) {
                        Require(std::isfinite(row[i]));
                        length += row[i] * row[i];
                    }
                    if (rotation) Require(std::fabs(length - 1) < 1e-6);
                }
            }
        }
    }
    return 0;
}
