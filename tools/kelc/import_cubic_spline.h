// glTF's cubic-spline animation tracks for `kelc import`. assimp keeps only
// their key values and drops the tangents, and the engine's TCB controllers
// take no tangents of their own, so such a track is read from the file
// itself (its sampler's input, and output of in-tangent, value, out-tangent
// per key) and sampled into keys for the linear controllers: at the key
// times, and between them wherever the straight line (for rotations the
// great-circle arc) from one sample to the next strays from the curve by
// more than 1 % of the track's extent (the widest range of one of its
// components), down to one tick, and no more than 65,536 samples between
// the keys of one track.
//
// The file is outside input: accessors, views and buffers are checked
// against each other before any value is read; a track that cannot be read
// is left to the keys assimp gives.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// The bytes of every buffer of a glTF file: data URIs decoded, external
// files read beside the model, a .glb's own binary chunk; an empty entry
// for one that cannot be had.
struct GltfBuffers {
    std::vector<std::vector<uint8_t>> data;
};
GltfBuffers ReadGltfBuffers(const nlohmann::json& doc, const std::vector<uint8_t>& glbChunk,
                            const std::string& modelFolder);

// The rows (tick, then 3 values, or 4 for a rotation: w x y z) of sampler
// `sampler` of animation `animation`; empty when the track cannot be read.
std::vector<std::vector<double>> SampleCubicTrack(const nlohmann::json& doc, const GltfBuffers& buffers,
                                                  const nlohmann::json& sampler, bool rotation);
