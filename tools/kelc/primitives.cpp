// The built-in shapes; see primitives.h.
#include "primitives.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The shape functions append points and normals here, keep or work out the returned indices, and
// join them into triangles. Nothing is merged: equal points added twice stay two entries, which
// seams and cap rims rely on.
struct Builder {
    MeshFileData& m;

    uint32_t Vertex(double x, double y, double z)
    {
        m.vertices.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    uint32_t Normal(double x, double y, double z)
    {
        double length = std::sqrt(x * x + y * y + z * z);
        // A zero vector is stored as it is, since dividing by its length would give NaN.
        if (length > 0) {
            x /= length;
            y /= length;
            z /= length;
        }
        m.normals.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        return static_cast<uint32_t>(m.normals.size() - 1);
    }
    struct Corner {
        uint32_t vertex, normal;
        double u, v;
    };
    void Triangle(Corner a, Corner b, Corner c)
    {
        // corners and texCoords grow in step, entry i of one belonging to entry i of the other.
        // The order a, b, c sets the winding.
        for (const Corner& k : {a, b, c}) {
            m.corners.push_back({k.vertex, k.normal});
            m.texCoords.push_back({static_cast<float>(k.u), static_cast<float>(k.v)});
        }
    }
    // A quad a b c d, counter-clockwise seen from outside.
    void Quad(Corner a, Corner b, Corner c, Corner d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// The getters return a number even after a failure, so a caller has to test ok before building
// with it.
struct Params {
    const std::map<std::string, double>& given;
    std::string* error;
    bool ok = true;

    double Get(const char* name, double fallback)
    {
        auto it = given.find(name);
        return it != given.end() ? it->second : fallback;
    }
    double Size(const char* name, double fallback)
    {
        double value = Get(name, fallback);
        // Written as a negation so that NaN is refused too; infinity needs the second test.
        if (!(value > 0) || !std::isfinite(value)) {
            Fail(std::string(name) + " must be above 0");
        }
        return value;
    }
    uint32_t Count(const char* name, uint32_t fallback, uint32_t least)
    {
        double value = Get(name, fallback);
        // NaN fails the first test and 2.5 the last. The upper bound keeps indices small: a 4096
        // by 4096 grid has 4097 * 4097 = 16785409 vertices, well inside uint32_t.
        if (!(value >= least) || value > 4096 || value != std::floor(value)) {
            Fail(std::string(name) + " must be a whole number from " + std::to_string(least) + " to 4096");
            return least;
        }
        return static_cast<uint32_t>(value);
    }
    void Fail(const std::string& text)
    {
        if (ok) {
            *error = text;
        }
        ok = false;
    }
};

void Cube(Builder& b, double size)
{
    const double h = size / 2;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs: 5 is binary 101, so x and z are +h and y is -h.
        b.Vertex(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    }
    // Each side: its normal and its four corners counter-clockwise from
    // outside, as vertex numbers (bit 0 x, bit 1 y, bit 2 z).
    struct Side {
        int nx, ny, nz;
        uint32_t v[4];
    };
    const Side sides[6] = {
        {1, 0, 0, {1, 3, 7, 5}},  {-1, 0, 0, {0, 4, 6, 2}}, {0, 1, 0, {2, 6, 7, 3}},
        {0, -1, 0, {0, 1, 5, 4}}, {0, 0, 1, {4, 5, 7, 6}},  {0, 0, -1, {0, 2, 3, 1}},
    };
    for (const Side& s : sides) {
        // One normal for the whole side keeps the edges hard, though its vertices are shared with
        // neighbouring sides.
        uint32_t n = b.Normal(s.nx, s.ny, s.nz);
        b.Quad({s.v[0], n, 0, 0}, {s.v[1], n, 1, 0}, {s.v[2], n, 1, 1}, {s.v[3], n, 0, 1});
    }
}

void Sphere(Builder& b, double radius, uint32_t segments, uint32_t rings)
{
    // Rows from the south pole (v = 0) to the north pole (v = 1); the seam
    // column is repeated so that u runs from 0 to 1.
    for (uint32_t r = 0; r <= rings; ++r) {
        double phi = kPi * r / rings - kPi / 2;
        for (uint32_t s = 0; s <= segments; ++s) {
            double theta = 2 * kPi * s / segments;
            // z is negated so that theta runs counter-clockwise seen from +y; otherwise the
            // triangles below would face inwards.
            double x = std::cos(phi) * std::cos(theta), y = std::sin(phi), z = -std::cos(phi) * std::sin(theta);
            b.Vertex(radius * x, radius * y, radius * z);
            // Vertex and normal are added together to a mesh that starts empty, so one index
            // serves both in the lambda below.
            b.Normal(x, y, z);
        }
    }
    auto at = [&](uint32_t r, uint32_t s) -> Builder::Corner {
        // A row has segments + 1 entries because of the seam: with 32 segments, r = 1, s = 0 is
        // entry 33.
        uint32_t k = r * (segments + 1) + s;
        return {k, k, static_cast<double>(s) / segments, static_cast<double>(r) / rings};
    };
    for (uint32_t r = 0; r < rings; ++r) {
        for (uint32_t s = 0; s < segments; ++s) {
            // At the south pole both lower corners meet and this triangle would have no area; the
            // next test drops its like at the north pole. 32 segments and 16 rings leave 32 * 2 *
            // 15 = 960 triangles.
            if (r > 0) {
                b.Triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1));
            }
            if (r + 1 < rings) {
                b.Triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s));
            }
        }
    }
}

void Torus(Builder& b, double radius, double tube, uint32_t segments, uint32_t sides)
{
    for (uint32_t s = 0; s <= segments; ++s) {
        double theta = 2 * kPi * s / segments;
        // The direction from the axis to the middle of the tube. A vertex lies radius along it,
        // then tube along the normal: by default x reaches 1.25 outside and 0.75 inside at theta =
        // 0.
        double cx = std::cos(theta), cz = -std::sin(theta);
        // The seam is repeated around the tube as well as around the ring, so u and v both reach
        // 1.
        for (uint32_t t = 0; t <= sides; ++t) {
            double phi = 2 * kPi * t / sides;
            double nx = std::cos(phi) * cx, ny = std::sin(phi), nz = std::cos(phi) * cz;
            b.Vertex(radius * cx + tube * nx, tube * ny, radius * cz + tube * nz);
            b.Normal(nx, ny, nz);
        }
    }
    auto at = [&](uint32_t s, uint32_t t) -> Builder::Corner {
        uint32_t k = s * (sides + 1) + t;
        return {k, k, static_cast<double>(s) / segments, static_cast<double>(t) / sides};
    };
    for (uint32_t s = 0; s < segments; ++s) {
        for (uint32_t t = 0; t < sides; ++t) {
            b.Quad(at(s, t), at(s + 1, t), at(s + 1, t + 1), at(s, t + 1));
        }
    }
}

void Plane(Builder& b, double size, uint32_t segments)
{
    const uint32_t n = b.Normal(0, 1, 0);
    for (uint32_t j = 0; j <= segments; ++j) {
        for (uint32_t i = 0; i <= segments; ++i) {
            // x runs from -size / 2 to size / 2 and z the other way: with size 1, i = 0, j = 0
            // gives (-0.5, 0, 0.5).
            b.Vertex(size * (static_cast<double>(i) / segments - 0.5), 0,
                     size * (0.5 - static_cast<double>(j) / segments));
        }
    }
    auto at = [&](uint32_t i, uint32_t j) -> Builder::Corner {
        return {j * (segments + 1) + i, n, static_cast<double>(i) / segments, static_cast<double>(j) / segments};
    };
    // x grows with i and z falls with j: counter-clockwise seen from +y.
    for (uint32_t j = 0; j < segments; ++j) {
        for (uint32_t i = 0; i < segments; ++i) {
            b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

void Cylinder(Builder& b, double radius, double height, uint32_t segments)
{
    const double h = height / 2;
    // The side: two rows with a repeated seam column.
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t s = 0; s <= segments; ++s) {
            double theta = 2 * kPi * s / segments;
            double x = std::cos(theta), z = -std::sin(theta);
            b.Vertex(radius * x, row == 0 ? -h : h, radius * z);
            b.Normal(x, 0, z);
        }
    }
    auto side = [&](uint32_t row, uint32_t s) -> Builder::Corner {
        // Right for the side alone, which is added first with a normal per vertex; a cap adds one
        // normal for many vertices and the tables fall out of step.
        uint32_t k = row * (segments + 1) + s;
        return {k, k, static_cast<double>(s) / segments, static_cast<double>(row)};
    };
    for (uint32_t s = 0; s < segments; ++s) {
        b.Quad(side(0, s), side(0, s + 1), side(1, s + 1), side(1, s));
    }
    // The caps: a centre and a rim of their own, with the cap's normal.
    for (int cap = 0; cap < 2; ++cap) {
        const double y = cap == 0 ? -h : h;
        const uint32_t n = b.Normal(0, cap == 0 ? -1 : 1, 0);
        const uint32_t centre = b.Vertex(0, y, 0);
        const uint32_t rim = static_cast<uint32_t>(b.m.vertices.size());
        for (uint32_t s = 0; s < segments; ++s) {
            double theta = 2 * kPi * s / segments;
            b.Vertex(radius * std::cos(theta), y, -radius * std::sin(theta));
        }
        auto at = [&](uint32_t s) -> Builder::Corner {
            double theta = 2 * kPi * s / segments;
            // The rim has no seam copy: with 32 segments, s = 32 wraps to its first vertex and
            // closes the fan. The texture coordinates trace a circle inside the unit square, so
            // they need no seam either.
            return {rim + s % segments, n, 0.5 + 0.5 * std::cos(theta), 0.5 + 0.5 * std::sin(theta)};
        };
        for (uint32_t s = 0; s < segments; ++s) {
            Builder::Corner c{centre, n, 0.5, 0.5};
            // Rising s runs counter-clockwise seen from +y. The bottom cap is seen from below, so
            // its rim corners are swapped.
            if (cap == 1) {
                b.Triangle(c, at(s), at(s + 1));
            } else {
                b.Triangle(c, at(s + 1), at(s));
            }
        }
    }
}

} // namespace

// Checks the shape and the parameter names before touching mesh, then clears it and reads the
// values. So an unknown name leaves the old mesh in place, while a bad value leaves it without
// geometry.
bool MakePrimitive(const std::string& shape, const std::map<std::string, double>& params, MeshFileData* mesh,
                   std::string* error)
{
    struct Known {
        const char* shape;
        std::vector<std::string> params;
    };
    const Known known[] = {
        {"cube", {"size"}},
        {"sphere", {"radius", "segments", "rings"}},
        {"torus", {"radius", "tube", "segments", "sides"}},
        {"plane", {"size", "segments"}},
        {"cylinder", {"radius", "height", "segments"}},
    };
    const Known* found = nullptr;
    for (const Known& k : known) {
        if (shape == k.shape) {
            found = &k;
        }
    }
    if (found == nullptr) {
        *error = "unknown primitive \"" + shape + "\" (cube, sphere, torus, plane, cylinder)";
        return false;
    }
    // Params looks up just the names it asks for, so a misspelt one would otherwise be ignored and
    // the default used.
    for (const auto& [name, value] : params) {
        bool ok = false;
        for (const std::string& p : found->params) {
            ok = ok || p == name;
        }
        if (!ok) {
            *error = "a " + shape + " has no parameter --" + name;
            return false;
        }
    }
    *mesh = MeshFileData{};
    mesh->hasCornerNormals = true;
    Builder b{*mesh};
    Params p{params, error};
    if (shape == "cube") {
        double size = p.Size("size", 1);
        if (p.ok) {
            Cube(b, size);
        }
    } else if (shape == "sphere") {
        double radius = p.Size("radius", 1);
        uint32_t segments = p.Count("segments", 32, 3), rings = p.Count("rings", 16, 2);
        // Tested after both reads: on failure Count returns its least value, which would build a
        // sphere nobody asked for.
        if (p.ok) {
            Sphere(b, radius, segments, rings);
        }
    } else if (shape == "torus") {
        double radius = p.Size("radius", 1), tube = p.Size("tube", 0.25);
        uint32_t segments = p.Count("segments", 32, 3), sides = p.Count("sides", 16, 3);
        if (p.ok) {
            Torus(b, radius, tube, segments, sides);
        }
    } else if (shape == "plane") {
        double size = p.Size("size", 1);
        uint32_t segments = p.Count("segments", 1, 1);
        if (p.ok) {
            Plane(b, size, segments);
        }
    } else {
        // The table above lets five shapes through and four are handled by now, so this is the
        // cylinder. A shape added to the table alone would land here.
        double radius = p.Size("radius", 0.5), height = p.Size("height", 1);
        uint32_t segments = p.Count("segments", 32, 3);
        if (p.ok) {
            Cylinder(b, radius, height, segments);
        }
    }
    return p.ok;
}
