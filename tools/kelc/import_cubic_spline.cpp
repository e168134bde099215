// glTF cubic-spline tracks; see import_cubic_spline.h.
#include "import_cubic_spline.h"

#include "import_animation.h"

#include "read_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Turns a cubic-spline sampler of a glTF document into rows that straight lines can join.
// ReadGltfBuffers gathers the bytes, and SampleCubicTrack has ReadFloats check and copy the key
// times and the tangent and value triples out of them. Track evaluates the curve through those
// keys, and Refine halves each span between keys until the line is close enough, one tick is left
// or the track's budget is spent. Rotations change from x y z w to w x y z inside Track::At, so
// the code that takes its results sees w first.
constexpr double kTolerance = 0.01; // of the track's extent
constexpr size_t kMaxKeys = 1 << 20;
// Samples a track may add between its keys: enough for any curve people
// make, and a bound on what a wild one costs (it then keeps the error).
constexpr size_t kMaxAddedSamples = 1 << 16;

// Leaves *value alone on failure, so a caller reading an optional field can ignore the result and
// keep the default it set. Negative numbers and fractions are refused.
bool Unsigned(const nlohmann::json& o, const char* key, size_t* value)
{
    if (!o.is_object() || !o.contains(key) || !o[key].is_number_unsigned()) return false;
    *value = o[key].get<size_t>();
    return true;
}

// Packs four 6-bit digits into 24 bits and takes three bytes from them. Characters outside the
// alphabet, such as padding and line breaks, are skipped and do not count as digits.
std::vector<uint8_t> DecodeBase64(const std::string& text)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue;
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Three digits left over hold 18 bits, two bytes and 2 spare bits; two hold 12, one byte and 4
    // spare. "TQ==" gives 19 and 16, so bits is 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, the
    // letter M. A single digit left over makes no byte.
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    } else if (count == 2) {
        out.push_back(static_cast<uint8_t>(bits >> 4));
    }
    return out;
}

// The floats of an accessor: `width` per element; false when anything
// about it is not what a cubic track needs or lies outside its buffer.
bool ReadFloats(const nlohmann::json& doc, const GltfBuffers& buffers, size_t index, size_t width,
                std::vector<double>* out)
{
    if (!doc.contains("accessors") || !doc["accessors"].is_array() || index >= doc["accessors"].size()) return false;
    const nlohmann::json& a = doc["accessors"][index];
    size_t viewIndex = 0, count = 0, type = 0, offset = 0;
    // Only 32-bit floats (5126) are read. The bound on count is three times kMaxKeys because an
    // output accessor has three elements for each key.
    if (!Unsigned(a, "bufferView", &viewIndex) || !Unsigned(a, "count", &count) ||
        !Unsigned(a, "componentType", &type) || type != 5126 || a.contains("sparse") || count > kMaxKeys * 3) {
        return false;
    }
    // The offsets and the stride are optional in glTF: when absent they stay at the 0 set above.
    Unsigned(a, "byteOffset", &offset);
    if (!doc.contains("bufferViews") || !doc["bufferViews"].is_array() || viewIndex >= doc["bufferViews"].size()) {
        return false;
    }
    const nlohmann::json& view = doc["bufferViews"][viewIndex];
    size_t buffer = 0, viewOffset = 0, viewLength = 0, stride = 0;
    if (!Unsigned(view, "buffer", &buffer) || !Unsigned(view, "byteLength", &viewLength)) return false;
    Unsigned(view, "byteOffset", &viewOffset);
    Unsigned(view, "byteStride", &stride);
    if (stride == 0) stride = width * 4;
    // glTF's own limit on a stride; with it, and offset and count bounded,
    // nothing below can overflow.
    if (buffer >= buffers.data.size() || stride < width * 4 || stride > 252 || count == 0 || offset > viewLength) {
        return false;
    }
    const std::vector<uint8_t>& bytes = buffers.data[buffer];
    // The end of the last element, without the padding after it: 3 elements of width 3 at stride
    // 16 end at 2 * 16 + 12 = 44, not 48. A count of 0 must be refused before this, since count -
    // 1 would wrap.
    const size_t last = offset + (count - 1) * stride + width * 4;
    // The order matters: viewOffset is known to be within the buffer before it is subtracted from
    // the size, so the difference cannot wrap.
    if (viewOffset > bytes.size() || viewLength > bytes.size() - viewOffset || last > viewLength) return false;
    out->resize(count * width);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < width; ++c) {
            float f = 0;
            // Copied byte by byte because the offsets from the file need not be aligned for a
            // float.
            std::memcpy(&f, bytes.data() + viewOffset + offset + i * stride + c * 4, 4);
            if (!std::isfinite(f)) return false;
            (*out)[i * width + c] = f;
        }
    }
    return true;
}

using Value = std::vector<double>;

// A curve (or a file) can pass through a quaternion of no length, which
// is no rotation: the identity stands in for it.
Value Normalized(Value q)
{
    double length = 0;
    for (double c : q) length += c * c;
    length = std::sqrt(length);
    // Written as a negated comparison so that a NaN length also ends here. The identity has w
    // first, so the argument must already be in that order.
    if (!(length > 1e-12) || !std::isfinite(length)) return {1, 0, 0, 0};
    for (double& c : q) c /= length;
    return q;
}

// Spherical interpolation along the arc as given (the engine's Slerp).
Value Slerp(const Value& a, const Value& b, double s)
{
    double dot = 0;
    for (size_t i = 0; i < 4; ++i) dot += a[i] * b[i];
    // Rounding can carry the dot product of two unit quaternions just past 1, where acos gives
    // NaN.
    dot = std::clamp(dot, -1.0, 1.0);
    const double angle = std::acos(dot);
    Value out(4);
    // The sine of a tiny angle would be a divisor near 0, and a straight line is as good there.
    // Between passes ends whose dot product is not negative, so the angle is at most a quarter
    // turn and the sine has no other zero to meet.
    if (angle < 1e-6) {
        for (size_t i = 0; i < 4; ++i) out[i] = a[i] + s * (b[i] - a[i]);
        return out;
    }
    const double wa = std::sin((1 - s) * angle) / std::sin(angle), wb = std::sin(s * angle) / std::sin(angle);
    for (size_t i = 0; i < 4; ++i) out[i] = wa * a[i] + wb * b[i];
    return out;
}

// The cubic Hermite curve through the keys. It needs at least one key, times that never fall, and
// 3 * width_ output values per key; SampleCubicTrack checks all of this before building one.
class Track {
public:
    Track(std::vector<double> times, std::vector<double> output, size_t width, bool rotation)
        : times_(std::move(times))
        , output_(std::move(output))
        , width_(width)
        , rotation_(rotation)
    {
    }

    // The curve at `seconds` (within the keys), in the engine's order (w first for rotations).
    Value At(double seconds) const
    {
        const size_t n = times_.size();
        // The search stops at the last span, so a time past the end uses that span. Among keys of
        // equal time the later one wins: with times 0, 1, 1, 2 the time 1 gives k = 2. With a
        // single key k stays 0 and both ends are that key.
        size_t k = 0;
        while (k + 2 < n && times_[k + 1] <= seconds) ++k;
        const double t0 = times_[k], t1 = times_[std::min(k + 1, n - 1)];
        const double td = t1 - t0;
        // Rounding to ticks can ask for a time slightly outside the keys; the clamp then holds the
        // end value. A span of no length gives its first key's value.
        const double s = td > 0 ? std::clamp((seconds - t0) / td, 0.0, 1.0) : 0.0;
        const double s2 = s * s, s3 = s2 * s;
        // The Hermite weights of the two values and two tangents. At s = 0 only h00 is 1 and at s
        // = 1 only h01, so the curve meets its keys; at s = 0.5 they are 0.5, 0.125, 0.5 and
        // -0.125 in the order declared.
        const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        Value v(width_);
        for (size_t c = 0; c < width_; ++c) {
            const double p0 = Part(k, 1, c), m0 = Part(k, 2, c);
            const size_t k1 = std::min(k + 1, n - 1);
            const double p1 = Part(k1, 1, c), m1 = Part(k1, 0, c);
            // Tangents are per second, so they are scaled by the span's length in seconds. A span
            // uses the out-tangent of its first key and the in-tangent of its second.
            v[c] = h00 * p0 + h10 * td * m0 + h01 * p1 + h11 * td * m1;
        }
        if (!rotation_) return v;
        // glTF stores x y z w.
        return Normalized({v[3], v[0], v[1], v[2]});
    }

    double Extent() const
    {
        // Measured on the key values alone; a curve that swings beyond its keys does not widen it.
        double extent = 0;
        for (size_t c = 0; c < width_; ++c) {
            double lo = 1e300, hi = -1e300;
            for (size_t k = 0; k < times_.size(); ++k) {
                lo = std::min(lo, Part(k, 1, c));
                hi = std::max(hi, Part(k, 1, c));
            }
            extent = std::max(extent, hi - lo);
        }
        // A constant track has no range, and a tolerance of 0 would make mere rounding errors
        // split its spans.
        return std::max(extent, 1e-6);
    }

    const std::vector<double>& Times() const { return times_; }

private:
    // Element 0 is the in-tangent, 1 the value, 2 the out-tangent of key k.
    double Part(size_t k, size_t part, size_t c) const { return output_[(3 * k + part) * width_ + c]; }

    // output_ keeps the file's component order, x y z w for rotations; At reorders its result.
    std::vector<double> times_, output_;
    size_t width_;
    bool rotation_;
};

// The largest difference in one component, not the Euclidean length, to match the extent, which is
// also taken per component.
double Distance(const Value& a, const Value& b)
{
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// What a linear controller would show at fraction s. A quaternion and its negative are the same
// rotation, so b is negated when the dot product is negative to take the shorter arc.
Value Between(const Value& a, const Value& b, double s, bool rotation)
{
    if (rotation) {
        double dot = 0;
        for (size_t i = 0; i < 4; ++i) dot += a[i] * b[i];
        Value to = b;
        if (dot < 0) {
            for (double& c : to) c = -c;
        }
        return Slerp(a, to, s);
    }
    Value v(a.size());
    for (size_t i = 0; i < a.size(); ++i) v[i] = a[i] + s * (b[i] - a[i]);
    return v;
}

// Between may have negated its end, so near b it can return the opposite sign to the curve's for
// the same rotation. Both signs are therefore tried.
bool SameUpToSign(const Value& a, const Value& b, bool rotation, double tolerance)
{
    if (Distance(a, b) <= tolerance) return true;
    if (!rotation) return false;
    Value negated = b;
    for (double& c : negated) c = -c;
    return Distance(a, negated) <= tolerance;
}

// Adds the samples after tick `from` up to tick `to` (both sampled).
void Refine(const Track& track, long from, long to, const Value& a, const Value& b, double tolerance, bool rotation,
            size_t* budget, std::vector<std::vector<double>>* rows)
{
    bool close = true;
    // Three probes rather than the middle alone: an S-shaped curve can cross the straight line
    // exactly halfway and still stray on either side.
    for (double s : {0.25, 0.5, 0.75}) {
        const double tick = static_cast<double>(from) + s * static_cast<double>(to - from);
        if (!SameUpToSign(Between(a, b, s, rotation), track.At(tick / kTicksPerSecond), rotation, tolerance)) {
            close = false;
            break;
        }
    }
    if (!close && to - from > 1 && *budget > 0) {
        --*budget;
        // With at least two ticks between the ends, the middle lies strictly inside: 10 and 13
        // give 11. Both halves are shorter, so the recursion ends.
        const long middle = from + (to - from) / 2;
        const Value m = track.At(static_cast<double>(middle) / kTicksPerSecond);
        // The earlier half goes first, which keeps the rows in rising tick order. Both halves draw
        // on the same budget.
        Refine(track, from, middle, a, m, tolerance, rotation, budget, rows);
        Refine(track, middle, to, m, b, tolerance, rotation, budget, rows);
        return;
    }
    // Only the end is added; the start is already in rows, from the caller or the half before.
    std::vector<double> row{static_cast<double>(to)};
    row.insert(row.end(), b.begin(), b.end());
    rows->push_back(std::move(row));
}

} // namespace

GltfBuffers ReadGltfBuffers(const nlohmann::json& doc, const std::vector<uint8_t>& glbChunk,
                            const std::string& modelFolder)
{
    GltfBuffers out;
    if (!doc.contains("buffers") || !doc["buffers"].is_array()) return out;
    for (const nlohmann::json& buffer : doc["buffers"]) {
        std::vector<uint8_t> bytes;
        if (buffer.is_object() && buffer.contains("uri") && buffer["uri"].is_string()) {
            const std::string uri = buffer["uri"].get<std::string>();
            const size_t comma = uri.find(',');
            // A data URI that is not base64 falls through to the next test, where its colon rules
            // it out, as it does for other URIs with a scheme.
            if (uri.rfind("data:", 0) == 0 && comma != std::string::npos &&
                uri.substr(0, comma).find(";base64") != std::string::npos) {
                bytes = DecodeBase64(uri.substr(comma + 1));
            } else if (uri.find(':') == std::string::npos) {
                const std::string path = (std::filesystem::path(modelFolder) / uri).string();
                if (std::optional<std::vector<uint8_t>> read = tool_files::ReadWholeFile(path))
                    bytes = std::move(*read);
            }
        } else if (out.data.empty()) {
            bytes = glbChunk; // a .glb's first buffer has no uri
        }
        // Added even when empty, because buffer views name buffers by their place in this list.
        out.data.push_back(std::move(bytes));
    }
    return out;
}

std::vector<std::vector<double>> SampleCubicTrack(const nlohmann::json& doc, const GltfBuffers& buffers,
                                                  const nlohmann::json& sampler, bool rotation)
{
    size_t input = 0, output = 0;
    if (!Unsigned(sampler, "input", &input) || !Unsigned(sampler, "output", &output)) return {};
    std::vector<double> times, values;
    const size_t width = rotation ? 4 : 3;
    // ReadFloats refuses an empty accessor, so times[0] exists below. It allows three times
    // kMaxKeys elements, so the limit on keys themselves is applied here.
    if (!ReadFloats(doc, buffers, input, 1, &times) || !ReadFloats(doc, buffers, output, width, &values) ||
        values.size() != times.size() * 3 * width || times.size() > kMaxKeys) {
        return {};
    }
    for (size_t k = 0; k < times.size(); ++k) {
        // The 1e9 bound keeps each tick within a 32-bit long. Equal neighbouring times pass,
        // falling ones do not.
        if (times[k] < 0 || times[k] * kTicksPerSecond > 1e9 || (k > 0 && times[k] < times[k - 1])) return {};
    }
    const Track track(times, values, width, rotation);
    const double tolerance = kTolerance * track.Extent();
    std::vector<std::vector<double>> rows;
    size_t budget = kMaxAddedSamples;
    long previous = std::lround(times[0] * kTicksPerSecond);
    Value at = track.At(times[0]);
    std::vector<double> first{static_cast<double>(previous)};
    first.insert(first.end(), at.begin(), at.end());
    rows.push_back(std::move(first));
    for (size_t k = 1; k < times.size(); ++k) {
        const long tick = std::lround(times[k] * kTicksPerSecond);
        // Keys that round to a tick already used add no row, so ticks rise strictly and no span
        // has zero length.
        if (tick <= previous) continue;
        // Sampled at the rounded tick rather than the key's own time, so that the row holds the
        // curve's value at the tick it names.
        const Value next = track.At(static_cast<double>(tick) / kTicksPerSecond);
        Refine(track, previous, tick, at, next, tolerance, rotation, &budget, &rows);
        previous = tick;
        at = next;
    }
    return rows;
}
