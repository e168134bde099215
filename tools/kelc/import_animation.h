// Animation keys for `kelc import`: every node channel of the model's
// animations as position, rotation and scale controllers, keys at
// round(seconds x 200) ticks.
//
// assimp hands keys over without their interpolation, so the caller tells
// it per channel (import_interpolation.h): linear keys become the linear
// controllers, step keys the step ones, and smooth keys the TCB ones, with
// tension, continuity and bias 0 (the library gives no parameters). A
// channel for which the caller has keys sampled from the file's own curve
// (glTF's cubic splines, import_cubic_spline.h) takes those, on the linear
// controllers.
// Rotations are normalised and, key by key, given the sign that keeps each
// turn the shorter one, as the files mean (the engine's interpolation
// follows the quaternions as given). Keys that land on one tick keep the
// last; keys at a time that is not a finite number of ticks are left out.
// All animations play at once, from tick 0; a node that two of them move
// keeps the first one's keys for that slot.
#pragma once

#include "import_notes.h"
#include "import_scene.h"

#include <functional>
#include <map>
#include <string>

struct aiScene;

// A key at t seconds lands on tick round(t x kTicksPerSecond): the engine's
// clock ticks every 5 ms.
constexpr double kTicksPerSecond = 200;

enum class KeyInterpolation { kLinear, kStep, kSmooth };

// Which interpolation the keys of animation `animation`'s channel for node
// `node`, slot `slot` ("position", "rotation", "scale"), follow.
using InterpolationOf =
    std::function<KeyInterpolation(unsigned animation, const std::string& node, const std::string& slot)>;

// Rows (tick, values) sampled from the file for that channel, or null.
using SampledKeysOf = std::function<const std::vector<std::vector<double>>*(unsigned animation, const std::string& node,
                                                                            const std::string& slot)>;

struct KeySource {
    InterpolationOf interpolation;
    SampledKeysOf sampled;
};

struct ImportedAnimation {
    std::map<std::string, std::vector<ImportedController>> byNode; // by assimp node name
    int32_t length = 0; // ticks: the last key, or the longest animation's duration
};

ImportedAnimation ConvertAnimations(const aiScene& scene, const KeySource& keys, ImportNotes* notes);
