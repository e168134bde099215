// OBJ import; see obj_import.h.
#include "obj_import.h"

#include "kel/message_text.h"
#include "obj_text.h"
#include "read_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// What a face corner names: vertex, texture coordinate and normal.
constexpr size_t kIndexKinds = 3;
// The order is that of the parts in v/t/n, and Count and ObjCorner::index use the same numbering;
// a change to one must be made in all of them.
const char* const kIndexKindNames[kIndexKinds] = {"vertex", "texture coordinate", "normal"};

// A face corner's indices, 0-based; -1 where the corner names none.
struct ObjCorner {
    int64_t index[kIndexKinds] = {-1, -1, -1};
};

struct ObjFace {
    // A face is a run of cornerCount entries in ObjTables::corners, starting at firstCorner. An
    // index is kept rather than a pointer because the vector moves its elements as it grows.
    size_t firstCorner;
    size_t cornerCount;
    // Kept for CheckIndices, which runs after the last line and could not otherwise say where a
    // bad face stands.
    size_t line;
};

struct ObjTables {
    std::vector<Float3> vertices;
    std::vector<MeshFileData::TexCoord> texCoords;
    std::vector<Float3> normals;
    std::vector<ObjCorner> corners;
    std::vector<ObjFace> faces;

    // Every kind other than 0 and 1 is answered with the normals, so callers must keep kind below
    // kIndexKinds.
    size_t Count(size_t kind) const
    {
        return kind == 0 ? vertices.size() : kind == 1 ? texCoords.size() : normals.size();
    }
};

// The numbers after the keyword (at most `most`) into `values`.
bool ReadNumbers(const std::vector<std::string_view>& words, float* values, size_t most, std::string* problem)
{
    // `values` must have room for `most` floats. Entries for numbers not given are left as they
    // were, so callers see their own defaults there.
    for (size_t i = 1; i < words.size() && i <= most; ++i) {
        if (!obj_text::ParseFinite(words[i], &values[i - 1])) {
            *problem = "bad number '" + ExcerptForMessage(words[i]) + "' in " + std::string(words[0]);
            return false;
        }
    }
    return true;
}

// Empty when `word` is a corner (v, v/t, v//n or v/t/n), else what is
// wrong with it. Indices count from 1, or back from the last element read so
// far when negative; one beyond the end is caught once the file is read.
std::string ReadCorner(std::string_view word, const ObjTables& tables, ObjCorner* corner)
{
    const std::string bad = "bad corner '" + ExcerptForMessage(word) + "'";
    std::string_view parts[kIndexKinds];
    size_t partCount = 0;
    // Splits at the slashes: "5//2" gives "5", "" and "2". A fourth part, as in "1/2/3/4", is
    // refused before it could be written past the end of parts.
    for (size_t start = 0;;) {
        if (partCount == kIndexKinds) return bad;
        const size_t slash = word.find('/', start);
        parts[partCount++] = word.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    for (size_t k = 0; k < partCount; ++k) {
        const std::string_view text = parts[k];
        // Only the middle of three parts may be empty, and its index stays -1. "5/" and "/2" fall
        // through to the check below and are refused.
        if (text.empty() && k == 1 && partCount == 3) continue; // v//n
        int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end must be reached, or "3x" would pass as 3. The 32-bit limits keep the negation
        // and the sums below far from overflow, and let an index fit the mesh's uint32_t later.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > INT32_MAX ||
            value < INT32_MIN) {
            return bad;
        }
        if (value == 0) return bad + " (OBJ counts from 1)";
        const int64_t count = static_cast<int64_t>(tables.Count(k));
        // Must come before the sum below: with 4 vertices, -5 would give -1, which means that the
        // corner names none.
        if (value < 0 && -value > count) {
            return std::string("the face names ") + kIndexKindNames[k] + " " + std::to_string(value) + " of " +
                   std::to_string(count);
        }
        // With 8 vertices read so far, 1 becomes 0 and -1 becomes 7, the latest one. Negative
        // indices have to be resolved here, as the count grows with later lines.
        corner->index[k] = value > 0 ? value - 1 : count + value;
    }
    return {};
}

bool ReadLine(std::string_view line, ObjTables& t, std::string* problem)
{
    const std::vector<std::string_view> words = obj_text::Words(line);
    if (words.empty()) return true;
    const std::string_view key = words[0];
    const size_t given = words.size() - 1;
    // Seven places for the longest v line. The zeros matter for "vt 0.25", where the missing v
    // counts as 0 and is stored as 1.
    float n[7] = {};
    if (key == "v") {
        if (given < 3 || given > 7) {
            *problem = "v needs 3 to 7 numbers, got " + std::to_string(given);
            return false;
        }
        // All the numbers are checked, so a bad one after the position is still an error, but only
        // the first three are kept.
        if (!ReadNumbers(words, n, 7, problem)) return false;
        t.vertices.push_back({n[0], n[1], n[2]});
    } else if (key == "vt") {
        if (given < 1 || given > 3) {
            *problem = "vt needs 1 to 3 numbers, got " + std::to_string(given);
            return false;
        }
        if (!ReadNumbers(words, n, 3, problem)) return false;
        // OBJ counts v up from the image's bottom row; the engine addresses
        // a stored image from its first, top row at t = 0.
        t.texCoords.push_back({n[0], 1 - n[1]});
    } else if (key == "vn") {
        if (given != 3) {
            *problem = "vn needs 3 numbers, got " + std::to_string(given);
            return false;
        }
        if (!ReadNumbers(words, n, 3, problem)) return false;
        t.normals.push_back({n[0], n[1], n[2]});
    } else if (key == "f") {
        if (given < 3) {
            *problem = "a face needs at least 3 corners, got " + std::to_string(given);
            return false;
        }
        // firstCorner is taken before the corners are added. The line is not known here; ParseObj
        // fills it in once this call returns.
        ObjFace face{t.corners.size(), given, 0};
        for (size_t i = 1; i < words.size(); ++i) {
            ObjCorner corner;
            *problem = ReadCorner(words[i], t, &corner);
            // An empty text means the corner was good. Corners already added for a refused face do
            // no harm, since the whole import stops.
            if (!problem->empty()) return false;
            t.corners.push_back(corner);
        }
        t.faces.push_back(face);
    }
    return true;
}

// Every index against the final counts (a positive index may name an element
// defined further down); the first that names nothing, with its face's line.
bool CheckIndices(const ObjTables& t, std::string* problem, size_t* line)
{
    for (const ObjFace& face : t.faces) {
        for (size_t c = face.firstCorner; c < face.firstCorner + face.cornerCount; ++c) {
            for (size_t k = 0; k < kIndexKinds; ++k) {
                const int64_t index = t.corners[c].index[k];
                // The count is cast to signed so that -1, for a part not named, compares as below
                // it; as an unsigned number it would look far too large. Only positive indices can
                // fail here, so index + 1 in the message is the number written in the file.
                if (index >= static_cast<int64_t>(t.Count(k))) {
                    *problem = std::string("the face names ") + kIndexKindNames[k] + " " + std::to_string(index + 1) +
                               " of " + std::to_string(t.Count(k));
                    *line = face.line;
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

bool ImportObj(const std::string& path, MeshFileData* mesh, std::string* error)
{
    const std::optional<std::vector<uint8_t>> bytes = tool_files::ReadWholeFile(path);
    if (!bytes) {
        *error = "cannot read OBJ file \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // A view into `bytes`, which lives until ParseObj returns; the tables keep parsed numbers and
    // not pieces of the text.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return ParseObj(text, path, mesh, error);
}

bool ParseObj(std::string_view text, const std::string& path, MeshFileData* mesh, std::string* error)
{
    ObjTables t;
    std::string problem;
    size_t problemLine = 0;
    const bool read = obj_text::ForEachLine(text, [&](size_t number, std::string_view line) {
        const size_t faces = t.faces.size();
        if (!ReadLine(line, t, &problem)) {
            problemLine = number;
            return false;
        }
        // A line adds at most one face, so a grown table means that the last face came from this
        // line.
        if (t.faces.size() > faces) t.faces.back().line = number;
        return true;
    });
    // The order matters: the indices are checked only when every line was read, and the code below
    // uses them without further checks. Either step leaves its message and line in the same two
    // variables.
    if (!read || !CheckIndices(t, &problem, &problemLine)) {
        *error = obj_text::At(path, problemLine, problem);
        return false;
    }

    std::vector<ObjCorner> corners;
    for (const ObjFace& face : t.faces) {
        const ObjCorner* f = &t.corners[face.firstCorner];
        // A face of n corners gives n - 2 triangles: corners a b c d become a b c and a c d, with
        // the winding kept.
        for (size_t i = 1; i + 1 < face.cornerCount; ++i) {
            corners.push_back(f[0]);
            corners.push_back(f[i]);
            corners.push_back(f[i + 1]);
        }
    }
    if (corners.empty()) {
        *error = "OBJ file \"" + path + "\" has no faces";
        return false;
    }
    // Normals are all or nothing: one corner without a normal drops the file's normals for the
    // whole mesh. Texture coordinates need only one corner that names them.
    bool allNormals = !t.normals.empty();
    bool anyTexCoord = false;
    for (const ObjCorner& corner : corners) {
        allNormals = allNormals && corner.index[2] >= 0;
        anyTexCoord = anyTexCoord || corner.index[1] >= 0;
    }
    MeshFileData& m = *mesh;
    // Vertices are replaced, but corners and texCoords are appended to below, so the caller should
    // pass a mesh where those two are empty.
    m.vertices = std::move(t.vertices);
    if (allNormals) {
        m.normals = std::move(t.normals);
        m.hasCornerNormals = true;
    }
    m.corners.reserve(corners.size());
    for (const ObjCorner& corner : corners) {
        MeshFileData::Corner c;
        c.vertex = static_cast<uint32_t>(corner.index[0]);
        // Without the test, the -1 of a corner that names no normal would turn into a huge index.
        c.normal = allNormals ? static_cast<uint32_t>(corner.index[2]) : 0;
        m.corners.push_back(c);
        // Adds one entry for each corner, so texCoords stays parallel to the corners and needs no
        // index of its own.
        if (anyTexCoord) {
            m.texCoords.push_back(corner.index[1] >= 0 ? t.texCoords[static_cast<size_t>(corner.index[1])]
                                                       : MeshFileData::TexCoord{});
        }
    }
    return true;
}
