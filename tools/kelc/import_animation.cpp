// Animation for the import; see import_animation.h.
#include "import_animation.h"

#include <assimp/anim.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Far enough for any demo, and every tick fits a 32-bit key time.
constexpr double kMaxTick = 1e9;

// Picks the controller type that fits the row layout Prefix gives for the same `kind`. Linear is
// the default arm, so a new KeyInterpolation value would get the linear names without any
// complaint.
const char* TypeName(KeyInterpolation kind, bool rotation)
{
    switch (kind) {
    case KeyInterpolation::kStep:
        return rotation ? "step-rotation" : "step-vector";
    case KeyInterpolation::kSmooth:
        return rotation ? "tcb-rotation" : "tcb-vector";
    default:
        return rotation ? "linear-rotation" : "linear-vector";
    }
}

// A key's tick, or -1 when it has none.
double TickOf(double time, double ticksPerSecond)
{
    // time / ticksPerSecond is seconds: a key at 12 with 24 per second is 0.5 s, which lands on
    // tick 100.
    const double tick = std::round(time / ticksPerSecond * kTicksPerSecond);
    // Negative ticks are refused, so -1 can't be mistaken for a real one and callers need only
    // test for below zero.
    return std::isfinite(tick) && tick >= 0 && tick <= kMaxTick ? tick : -1;
}

// Rows sorted by tick, one per tick (the last key given for it).
void Settle(std::vector<std::vector<double>>* rows)
{
    // The sort must be stable: keys on one tick stay in the order given, and the loop below relies
    // on that to let the last one win. Ticks 100 (a), 0 (b), 100 (c) become 0 (b), 100 (c).
    std::stable_sort(rows->begin(), rows->end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    std::vector<std::vector<double>> kept;
    for (auto& row : *rows) {
        // TickOf gives whole numbers, so its ticks can be compared exactly.
        if (!kept.empty() && kept.back()[0] == row[0]) {
            kept.back() = std::move(row);
        } else {
            kept.push_back(std::move(row));
        }
    }
    *rows = std::move(kept);
}

// The columns that go before a key's value: the tick alone, or the tick and five zeros for a
// smooth key. A vector row is thus 4 or 9 numbers long and a rotation row 5 or 10, so code that
// needs the value has to count from the end of the row.
std::vector<double> Prefix(double tick, KeyInterpolation kind)
{
    std::vector<double> row{tick};
    // tension, continuity, bias, ease out, ease in
    if (kind == KeyInterpolation::kSmooth) row.insert(row.end(), 5, 0.0);
    return row;
}

// Serves both position and scale, told apart by `slot`. A key without a usable tick or with a
// non-finite component is skipped and counted; `dropped` is a running total over all channels, so
// it is added to and not reset.
ImportedController VectorController(const aiVectorKey* keys, unsigned count, const char* slot, KeyInterpolation kind,
                                    double ticksPerSecond, size_t* dropped)
{
    ImportedController c{slot, TypeName(kind, false), {}};
    for (unsigned i = 0; i < count; ++i) {
        const aiVector3D& v = keys[i].mValue;
        const double tick = TickOf(keys[i].mTime, ticksPerSecond);
        if (tick < 0 || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            ++*dropped;
            continue;
        }
        std::vector<double> row = Prefix(tick, kind);
        row.insert(row.end(), {v.x, v.y, v.z});
        c.rows.push_back(std::move(row));
    }
    Settle(&c.rows);
    return c;
}

// Normalises each key, sorts the rows, then fixes the signs. The signs come last because they
// depend on which keys end up as neighbours.
ImportedController RotationController(const aiQuatKey* keys, unsigned count, KeyInterpolation kind,
                                      double ticksPerSecond, size_t* dropped)
{
    ImportedController c{"rotation", TypeName(kind, true), {}};
    for (unsigned i = 0; i < count; ++i) {
        aiQuaternion q = keys[i].mValue;
        const double tick = TickOf(keys[i].mTime, ticksPerSecond);
        // Summed in double, so that the squares of large float components do not overflow to
        // infinity.
        const double length = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
        // A quaternion of almost no length has no direction to normalise, and dividing by it would
        // give meaningless or infinite values.
        if (tick < 0 || !std::isfinite(length) || length < 1e-12) {
            ++*dropped;
            continue;
        }
        std::vector<double> row = Prefix(tick, kind);
        row.insert(row.end(), {q.w / length, q.x / length, q.y / length, q.z / length});
        c.rows.push_back(std::move(row));
    }
    Settle(&c.rows);
    // The quaternion is the last four columns: it starts at column 1 in linear and step rows and
    // at 6 in smooth ones.
    const size_t first = c.rows.empty() ? 0 : c.rows[0].size() - 4;
    // q and -q are the same orientation, but interpolating between keys with a negative dot
    // product takes the long way round. After (1, 0, 0, 0), a key (-0.9, 0, 0.44, 0) has dot -0.9
    // and is negated. Each key is compared with the one before it as already corrected, so the
    // loop has to run forwards.
    for (size_t i = 1; i < c.rows.size(); ++i) {
        double dot = 0;
        for (size_t k = first; k < first + 4; ++k) dot += c.rows[i - 1][k] * c.rows[i][k];
        if (dot < 0) {
            for (size_t k = first; k < first + 4; ++k) c.rows[i][k] = -c.rows[i][k];
        }
    }
    return c;
}

// A sampled track on the linear controllers; rotations turn the shorter way.
ImportedController SampledController(const std::vector<std::vector<double>>& rows, const char* slot)
{
    const bool rotation = std::string(slot) == "rotation";
    // `rows` belongs to the caller, so the controller works on a copy that can be sorted and have
    // its signs changed.
    ImportedController c{slot, rotation ? "linear-rotation" : "linear-vector", rows};
    Settle(&c.rows);
    for (size_t i = 1; rotation && i < c.rows.size(); ++i) {
        double dot = 0;
        // Sampled rows have no TCB columns: the quaternion is always columns 1 to 4, and a
        // rotation row must hold at least five numbers.
        for (size_t k = 1; k < 5; ++k) dot += c.rows[i - 1][k] * c.rows[i][k];
        if (dot < 0) {
            for (size_t k = 1; k < 5; ++k) c.rows[i][k] = -c.rows[i][k];
        }
    }
    return c;
}

} // namespace

// Merges every animation into one list of controllers per node. For each channel and slot it takes
// the caller's sampled rows if there are any, else the channel's own keys with the interpolation
// the caller names. The length grows to the longest duration or last key seen, and the keys
// dropped on the way are reported in one note at the end.
ImportedAnimation ConvertAnimations(const aiScene& scene, const KeySource& keys, ImportNotes* notes)
{
    const InterpolationOf& interpolation = keys.interpolation;
    ImportedAnimation out;
    // Kept across all animations, which is what lets the first one to move a node's slot win over
    // later ones.
    std::set<std::pair<std::string, std::string>> taken; // node, slot
    size_t dropped = 0;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation* animation = scene.mAnimations[a];
        if (animation == nullptr) continue;
        // A missing or unusable rate is taken as 25 ticks a second, so a duration of 50 is 2 s, or
        // 400 engine ticks.
        const double tps = std::isfinite(animation->mTicksPerSecond) && animation->mTicksPerSecond > 0
                               ? animation->mTicksPerSecond
                               : 25.0;
        const double end = TickOf(animation->mDuration, tps);
        // An unusable duration comes back as -1 and is passed over; the cap in TickOf keeps the
        // cast within 32 bits.
        if (end > 0) out.length = std::max(out.length, static_cast<int32_t>(end));
        if (animation->mNumMeshChannels > 0 || animation->mNumMorphMeshChannels > 0) {
            notes->Add("mesh and morph animation is not the engine's: meshes import in their rest pose");
        }
        for (unsigned n = 0; n < animation->mNumChannels; ++n) {
            const aiNodeAnim* channel = animation->mChannels[n];
            if (channel == nullptr) continue;
            const std::string node = channel->mNodeName.C_Str();
            std::vector<ImportedController> made;
            // Asking also claims the slot, so it must be called just once per slot and channel. A
            // channel without keys claims nothing and leaves the slot to a later animation.
            auto wants = [&](const char* slot, unsigned count) {
                if (count == 0) return false;
                if (!taken.insert({node, slot}).second) {
                    notes->Add("node \"" + node + "\" is moved by more than one animation: the first one's " + slot +
                               " keys are kept");
                    return false;
                }
                return true;
            };
            // `sampled` may be an empty function, and calling one throws; null sends the caller to
            // the channel's own keys.
            auto sampled = [&](const char* slot) { return keys.sampled ? keys.sampled(a, node, slot) : nullptr; };
            if (wants("position", channel->mNumPositionKeys)) {
                if (const auto* rows = sampled("position")) {
                    made.push_back(SampledController(*rows, "position"));
                } else {
                    made.push_back(VectorController(channel->mPositionKeys, channel->mNumPositionKeys, "position",
                                                    interpolation(a, node, "position"), tps, &dropped));
                }
            }
            if (wants("rotation", channel->mNumRotationKeys)) {
                if (const auto* rows = sampled("rotation")) {
                    made.push_back(SampledController(*rows, "rotation"));
                } else {
                    made.push_back(RotationController(channel->mRotationKeys, channel->mNumRotationKeys,
                                                      interpolation(a, node, "rotation"), tps, &dropped));
                }
            }
            if (wants("scale", channel->mNumScalingKeys)) {
                if (const auto* rows = sampled("scale")) {
                    made.push_back(SampledController(*rows, "scale"));
                } else {
                    made.push_back(VectorController(channel->mScalingKeys, channel->mNumScalingKeys, "scale",
                                                    interpolation(a, node, "scale"), tps, &dropped));
                }
            }
            for (ImportedController& c : made) {
                // Every key of the slot may have been dropped; back() below needs at least one
                // row.
                if (c.rows.empty()) continue;
                // Settle has sorted the rows, so the last one holds the latest tick.
                out.length = std::max(out.length, static_cast<int32_t>(c.rows.back()[0]));
                out.byNode[node].push_back(std::move(c));
            }
        }
    }
    if (dropped > 0) {
        notes->Add(std::to_string(dropped) +
                   " animation keys with a time or value that is not a finite number are left out");
    }
    return out;
}
