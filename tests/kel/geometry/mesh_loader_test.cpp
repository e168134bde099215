// Loading mesh files: every field, the optional tables, the post-processing
// steps and the faults that end the program.
#include "mesh_fixture.h"

#include <cmath>

namespace {

using ::testing::ExitedWithCode;

// Checks each component within the 4 ULP tolerance of EXPECT_FLOAT_EQ. A NaN fails against any
// wanted value, so this also catches undefined results. Failures are not fatal and are reported at
// these lines, so loops over cases need a SCOPED_TRACE to tell which case failed.
void ExpectFloat3(Float3 got, Float3 want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// The wanted values come from the same MeshFileData that Put encodes, so the loaded mesh is
// compared with what went into the writer. Put also writes a file for "steel" first, because the
// loader reads the named material from its file.
TEST_F(MeshTest, LoadsEveryTableOfTheFile)
{
    const MeshFileData d = Tetrahedron();
    auto& mesh = Load<IndexedMesh>(Put("tetra.mesh", d));
    // Load casts without a check, so the kind is asserted before the derived type's members are
    // relied on. The counts below are fatal for a similar reason: the loops index the tables up to
    // them.
    ASSERT_EQ(mesh.Kind(), 1);
    const MeshGeometry& g = mesh.geometry;
    EXPECT_EQ(mesh.name, "tetra.mesh");
    ASSERT_EQ(g.vertices.Count(), 4u);
    ASSERT_EQ(g.normals.Count(), 4u);
    ASSERT_EQ(g.faces.Count(), 4u);
    ASSERT_EQ(g.faceNormals.Count(), 4u);
    ASSERT_EQ(g.channels[0].dimension, 2);
    // Texture coordinates are stored per corner and not per vertex: 4 faces of 3 corners give 12
    // entries, although there are 4 vertices.
    ASSERT_EQ(g.channels[0].coords2.Count(), 12u);
    for (uint32_t k = 0; k < 4; ++k) {
        ExpectFloat3(g.vertices[k], d.vertices[k]);
        ExpectFloat3(g.normals[k], d.normals[k]);
        ExpectFloat3(g.faceNormals[k], d.faceNormals[k]);
    }
    for (uint32_t i = 0; i < 12; ++i) {
        // The file data lists corners in one flat run while the mesh groups them by face: i = 7 is
        // corner 1 of face 2.
        const MeshCorner& corner = g.faces[i / 3].corners[i % 3];
        EXPECT_EQ(corner.vertex, static_cast<int32_t>(d.corners[i].vertex)) << i;
        EXPECT_EQ(corner.normal, static_cast<int32_t>(d.corners[i].normal)) << i;
        EXPECT_FLOAT_EQ(g.channels[0].coords2[i][0], d.texCoords[i].u) << i;
        EXPECT_FLOAT_EQ(g.channels[0].coords2[i][1], d.texCoords[i].v) << i;
    }
    for (int c = 1; c < MeshGeometry::kChannels; ++c) {
        EXPECT_EQ(g.channels[c].dimension, 0);
    }
    EXPECT_FLOAT_EQ(mesh.color[0], 1.0f);
    // Colour bytes become fractions of 255, so 128 gives about 0.50196 and not 0.5. The fourth
    // component is 1 although the test data sets three bytes.
    EXPECT_FLOAT_EQ(mesh.color[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(mesh.color[2], 0.0f);
    EXPECT_FLOAT_EQ(mesh.color[3], 1.0f);
    ASSERT_GE(mesh.materialIndex, 0);
    EXPECT_EQ(GetMaterial(mesh.materialIndex).name, "steel");
    // The mesh counts as one user of the material it loaded.
    EXPECT_EQ(GetMaterial(mesh.materialIndex).userCount, 1);
    EXPECT_TRUE(g.useDisplayLists);
    EXPECT_FALSE(g.flat);
}

TEST_F(MeshTest, AbsentTablesStayEmpty)
{
    // The second face names its vertices in reverse, so a corner's vertex differs from its
    // position in the file: corner 3 names vertex 2. The last loop of this test would therefore
    // notice normals numbered by corner position instead of by vertex.
    auto& mesh = Load<IndexedMesh>(Put("bare.mesh", Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 2, 1, 0})));
    const std::vector<uint8_t> bytes = GetFile("bare.mesh");
    // In the header an absent table is an offset of 0. That value would lie inside the header, so
    // it cannot be confused with the place of a real table.
    for (size_t field :
         {mesh_file::kNormalOffsetOffset, mesh_file::kCornerNormalOffsetOffset, mesh_file::kFaceNormalOffsetOffset,
          mesh_file::kTexCoordOffsetOffset, mesh_file::kMaterialOffsetOffset}) {
        EXPECT_EQ(FieldU32(bytes, field), 0u) << "field at " << field;
    }
    const MeshGeometry& g = mesh.geometry;
    EXPECT_EQ(g.vertices.Count(), 3u);
    EXPECT_EQ(g.faces.Count(), 2u);
    EXPECT_EQ(g.normals.Count(), 0u);
    EXPECT_EQ(g.faceNormals.Count(), 0u);
    EXPECT_EQ(g.channels[0].dimension, 0);
    EXPECT_EQ(mesh.materialIndex, -1);
    EXPECT_EQ(MaterialCount(), 0);
    // Without corner normal indices each corner's normal follows its vertex.
    for (uint32_t f = 0; f < 2; ++f) {
        for (const MeshCorner& corner : g.faces[f].corners) {
            EXPECT_EQ(corner.normal, corner.vertex);
        }
    }
}

// Counts are signed when loaded. The writer takes its counts from vectors and cannot produce a
// negative one, so they are patched into an encoded empty mesh: -5 is stored as 0xFFFFFFFB.
// Contrast kBrokenFiles, where the large positive count 0x7FFFFFFF is a fault.
TEST_F(MeshTest, NegativeCountsMeanNoTable)
{
    std::vector<uint8_t> bytes = Encode(Bare({}, {}));
    PatchU32(bytes, mesh_file::kVertexCountOffset, static_cast<uint32_t>(-5));
    PatchU32(bytes, mesh_file::kFaceCountOffset, static_cast<uint32_t>(-1));
    PatchU32(bytes, mesh_file::kNormalCountOffset, static_cast<uint32_t>(-9));
    PatchU32(bytes, mesh_file::kNormalOffsetOffset, 1u << 30); // not read: no normals
    auto& mesh = Load<IndexedMesh>(Put("empty.mesh", bytes));
    EXPECT_EQ(mesh.geometry.vertices.Count(), 0u);
    EXPECT_EQ(mesh.geometry.faces.Count(), 0u);
    EXPECT_EQ(mesh.geometry.normals.Count(), 0u);
    EXPECT_EQ(mesh.bounds.radius, 0.0f);
}

TEST_F(MeshTest, WeldKeepsTheFirstOfNearVerticesAndRenumbersCorners)
{
    // 1 merges into 0 and 4 into 2; 3 is exactly the tolerance away from 0 in
    // y and survives.
    MeshFileData d = Bare({{0, 0, 0}, {0.005f, 0, 0}, {1, 0, 0}, {0, 0.25f, 0}, {1, 0.001f, -0.001f}},
                          {0, 1, 2, 1, 4, 3, 4, 3, 0});
    // Explicit normal indices, all 0, separate the two kinds of index: the weld renumbers vertices
    // and must leave these alone. Without them each corner's normal would follow its vertex and
    // change with it.
    d.hasCornerNormals = true;
    for (size_t i = 0; i < d.corners.size(); ++i) {
        d.corners[i].normal = 0;
    }
    d.normals = {{0, 0, 1}};
    d.weld = true;
    // The distance must be below the tolerance for a merge; equal is not enough. 0.25 has an exact
    // float form, so the comparison for vertex 3 does not depend on rounding.
    d.weldTolerance = 0.25f;
    auto& mesh = Load<IndexedMesh>(Put("weld.mesh", d));
    const MeshGeometry& g = mesh.geometry;
    ASSERT_EQ(g.vertices.Count(), 3u);
    ExpectFloat3(g.vertices[0], {0, 0, 0});
    ExpectFloat3(g.vertices[1], {1, 0, 0});
    ExpectFloat3(g.vertices[2], {0, 0.25f, 0});
    // Survivors close up in their old order: old 0 and 1 become 0, old 2 and 4 become 1, old 3
    // becomes 2. The second face, 1 4 3 in the file, thus reads 0 1 2.
    const int32_t want[9] = {0, 0, 1, 0, 1, 2, 1, 2, 0};
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(g.faces[i / 3].corners[i % 3].vertex, want[i]) << "corner " << i;
        EXPECT_EQ(g.faces[i / 3].corners[i % 3].normal, 0) << "normal indices stay";
    }
}

TEST_F(MeshTest, ComputedFaceAndVertexNormals)
{
    // Two faces of the unit square in z = 0 and one degenerate face.
    MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3, 0, 1, 1});
    // Vertex normals are sums of face normals, so both are asked for. The third face names vertex
    // 1 twice, which makes its cross product zero; dividing by that length would give NaN, which
    // would then spread into the sums at vertices 0 and 1.
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    auto& mesh = Load<IndexedMesh>(Put("square.mesh", d));
    const MeshGeometry& g = mesh.geometry;
    ASSERT_EQ(g.faceNormals.Count(), 3u);
    ExpectFloat3(g.faceNormals[0], {0, 0, 1});
    ExpectFloat3(g.faceNormals[1], {0, 0, 1});
    ExpectFloat3(g.faceNormals[2], {0, 0, 0}); // degenerate: no NaN
    ASSERT_EQ(g.normals.Count(), 4u);
    // Sums over the corners at each vertex, not normalised.
    ExpectFloat3(g.normals[0], {0, 0, 2});
    // Vertex 1 belongs to the first face and, twice, to the degenerate one, which adds zero.
    // Vertices 0 and 2 lie on both square faces and so get 2.
    ExpectFloat3(g.normals[1], {0, 0, 1});
    ExpectFloat3(g.normals[2], {0, 0, 2});
    ExpectFloat3(g.normals[3], {0, 0, 1});
}

TEST_F(MeshTest, FaceNormalsFollowTheCornerOrder)
{
    // Clockwise seen from +z: the normal points to -z.
    MeshFileData d = Bare({{0, 0, 0}, {0, 2, 0}, {3, 0, 0}}, {0, 1, 2});
    // The edges from the first corner are (0, 2, 0) and (3, 0, 0), whose cross product is (0, 0,
    // -6). The wanted -1 therefore checks the scaling to unit length as well as the sign.
    d.computeFaceNormals = true;
    auto& mesh = Load<IndexedMesh>(Put("cw.mesh", d));
    ExpectFloat3(mesh.geometry.faceNormals[0], {0, 0, -1});
}

TEST_F(MeshTest, WeldThenVertexNormalsServeCornersWithoutNormalIndices)
{
    // Two triangles that share an edge through duplicated vertices.
    MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5});
    // The weld has to run before the normals are computed. Vertices 3 and 5 merge into 1 and 2,
    // leaving four; done the other way round, each duplicate would keep the normal of its own
    // face, (0, 0, 1), and the edge would not be shared.
    d.weld = true;
    d.weldTolerance = 0.001f;
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    auto& mesh = Load<IndexedMesh>(Put("shared.mesh", d));
    const MeshGeometry& g = mesh.geometry;
    ASSERT_EQ(g.vertices.Count(), 4u);
    ASSERT_EQ(g.normals.Count(), 4u);
    ExpectFloat3(g.normals[1], {0, 0, 2}); // the shared edge sums both faces
    for (uint32_t f = 0; f < 2; ++f) {
        for (const MeshCorner& corner : g.faces[f].corners) {
            // The corners follow the new vertex numbers. The corner that named vertex 4 in the
            // file now names 3; keeping 4 for its normal would point past the four normals.
            EXPECT_EQ(corner.normal, corner.vertex);
        }
    }
}

// The centre comes from the stored box, but the radius is the distance from that centre to the
// farthest vertex, not to a box corner. In the mirror flat in x, the box corner (5, 1, 2) is 5
// away squared, while the farthest vertex gives 1.
TEST_F(MeshTest, BoundsTakeTheStoredBoxAndTheFarthestVertex)
{
    struct Case {
        const char* what;
        uint8_t type;
        std::vector<Float3> vertices;
        Float3 boxMin, boxMax;
        Float3 center;
        float radiusSquared;
        Float3 c1, c2; // a flat mirror's second and third corners
    };
    const Case cases[] = {
        // The tetrahedron's vertex box: centre (0.5, 0.5, 0.5), the farthest
        // vertex is the origin, 0.75 away squared (not a box corner's).
        {"the vertices' own box",
         mesh_file::kTypeIndexed,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {0, 0, 0},
         {1, 1, 1},
         {0.5f, 0.5f, 0.5f},
         0.75f,
         {},
         {}},
        // A box wider than the vertices keeps its centre; the radius still
        // reaches the farthest vertex: (1, 0, 0) from (0, 0, 0).
        {"a box wider than the vertices",
         mesh_file::kTypeIndexed,
         {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {-10, -10, -10},
         {10, 10, 10},
         {0, 0, 0},
         1.0f,
         {},
         {}},
        // A box beside the vertices: centre (5, 0, 0), the vertex (-1, 0, 0)
        // lies 6 away, so 36.
        {"a box offset from the vertices",
         mesh_file::kTypeIndexed,
         {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {4, -1, -1},
         {6, 1, 1},
         {5, 0, 0},
         36.0f,
         {},
         {}},
        {"a box without vertices", mesh_file::kTypeIndexed, {}, {-2, -2, -2}, {4, 2, 0}, {1, 0, -1}, 0.0f, {}, {}},
        // Flat mirrors take their corners from the stored box, which here
        // is larger than the triangle: C0 = max, C3 = min.
        {"a mirror flat in x",
         mesh_file::kTypeFlatMirror,
         {{5, 0, 0}, {5, 1, 0}, {5, 0, 1}},
         {5, -1, -2},
         {5, 1, 2},
         {5, 0, 0},
         1.0f,
         {5, 1, -2},
         {5, -1, 2}},
        {"a mirror flat in y",
         mesh_file::kTypeFlatMirror,
         {{0, 2, 0}, {1, 2, 0}, {0, 2, 1}},
         {-1, 2, -3},
         {1, 2, 3},
         {0, 2, 0},
         1.0f,
         {-1, 2, 3},
         {1, 2, -3}},
        {"a mirror flat in z",
         mesh_file::kTypeFlatMirror,
         {{0, 0, 7}, {1, 0, 7}, {0, 1, 7}},
         {-1, -2, 7},
         {1, 2, 7},
         {0, 0, 7},
         1.0f,
         {-1, 2, 7},
         {1, -2, 7}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshFileData d = Bare(c.vertices,
                              c.vertices.empty() ? std::vector<uint32_t>{} : std::vector<uint32_t>{0, 1, 2});
        d.type = c.type;
        // The case without vertices also has no faces, since a face would name vertices that do
        // not exist, so there is nothing to compute a normal for.
        d.computeFaceNormals = !c.vertices.empty();
        // Bare has already stored the vertices' own box. Replacing it afterwards is what lets the
        // stored box and the vertices disagree.
        d.boxMin = c.boxMin;
        d.boxMax = c.boxMax;
        // A new name for every case makes FindOrLoadMesh read the new file instead of finding an
        // earlier case's mesh in the table.
        const std::string name = "box" + std::to_string(n++) + ".mesh";
        Put(name.c_str(), d);
        // Nothing raises the mesh's user count here, so a later load may take over its slot. The
        // reference is meant for this pass of the loop.
        const Mesh& mesh = GetMesh(FindOrLoadMesh(name.c_str()));
        ExpectFloat3(mesh.bounds.boxMin, c.boxMin);
        ExpectFloat3(mesh.bounds.boxMax, c.boxMax);
        ExpectFloat3(mesh.bounds.center, c.center);
        EXPECT_FLOAT_EQ(mesh.bounds.radiusSquared, c.radiusSquared);
        EXPECT_FLOAT_EQ(mesh.bounds.radius, std::sqrt(c.radiusSquared));
        if (c.type == mesh_file::kTypeFlatMirror) {
            ASSERT_EQ(mesh.Kind(), 2);
            const auto& mirror = static_cast<const FlatMirrorMesh&>(mesh);
            ExpectFloat3(mirror.corners[0], c.boxMax);
            // Corners 0 and 3 are opposite ends of a diagonal, and 1 and 2 are the other two
            // corners of the rectangle. For the mirror flat in x, corner 1 takes the larger y with
            // the smaller z, and corner 2 the reverse.
            ExpectFloat3(mirror.corners[1], c.c1);
            ExpectFloat3(mirror.corners[2], c.c2);
            ExpectFloat3(mirror.corners[3], c.boxMin);
        }
    }
}

TEST_F(MeshTest, ReloadingASmallerFileLeavesNoStaleTriangles)
{
    auto& mesh = Load<IndexedMesh>(Put("a.mesh", Tetrahedron()));
    Put("b.mesh", Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    // The command loads into the existing mesh object, so the tetrahedron's tables are still in
    // it. The second file has no normals, face normals or texture coordinates to overwrite them
    // with, so their counts must be reset explicitly.
    mesh.Command(kMeshCommandLoad, "b.mesh");
    EXPECT_EQ(mesh.name, "b.mesh");
    EXPECT_EQ(mesh.geometry.vertices.Count(), 3u);
    EXPECT_EQ(mesh.geometry.faces.Count(), 1u);
    EXPECT_EQ(mesh.geometry.normals.Count(), 0u);
    EXPECT_EQ(mesh.geometry.faceNormals.Count(), 0u);
    EXPECT_EQ(mesh.geometry.channels[0].dimension, 0);
    // Storage does not shrink to the three vertices. Count, not Capacity, says how many entries
    // are valid.
    EXPECT_GE(mesh.geometry.vertices.Capacity(), 4096u);
}

TEST_F(MeshTest, FlatMirrorCornersForEachFlatAxis)
{
    struct Case {
        const char* axis;
        std::vector<Float3> vertices;
        Float3 c0, c1, c2, c3, normal;
    };
    const Case cases[] = {
        {"x", {{5, -1, -2}, {5, 1, -2}, {5, 1, 2}}, {5, 1, 2}, {5, 1, -2}, {5, -1, 2}, {5, -1, -2}, {1, 0, 0}},
        {"y", {{-1, 2, -3}, {1, 2, 3}, {1, 2, -3}}, {1, 2, 3}, {-1, 2, 3}, {1, 2, -3}, {-1, 2, -3}, {0, 1, 0}},
        {"z", {{-1, -2, 7}, {1, -2, 7}, {1, 2, 7}}, {1, 2, 7}, {-1, 2, 7}, {1, -2, 7}, {-1, -2, 7}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        MeshFileData d = Bare(c.vertices, {0, 1, 2});
        d.type = mesh_file::kTypeFlatMirror;
        // The corner order of each triangle makes its normal point along the positive axis. For x
        // the edges (0, 2, 0) and (0, 2, 4) have the cross product (8, 0, 0), which becomes (1, 0,
        // 0).
        d.computeFaceNormals = true;
        // Put returns the pointer it was given, which here belongs to a temporary string. The
        // temporary lives until the end of the full expression, so it outlasts Load; keeping the
        // pointer for a later statement would leave it dangling.
        auto& mesh = Load<FlatMirrorMesh>(Put((std::string("mirror-") + c.axis + ".mesh").c_str(), d));
        ASSERT_EQ(mesh.Kind(), 2);
        ExpectFloat3(mesh.corners[0], c.c0);
        ExpectFloat3(mesh.corners[1], c.c1);
        ExpectFloat3(mesh.corners[2], c.c2);
        ExpectFloat3(mesh.corners[3], c.c3);
        ExpectFloat3(mesh.mirrorNormal, c.normal);
    }
}

TEST_F(MeshTest, MirrorFlatInNoAxisSetsOnlyTheBoxCorners)
{
    MeshFileData d = Tetrahedron();
    // The tetrahedron's box is the unit cube, with a different minimum and maximum on all three
    // axes, so no axis selects corners 1 and 2 and they stay zero. Corner 3 is zero because that
    // is the box minimum.
    d.type = mesh_file::kTypeFlatMirror;
    auto& mesh = Load<FlatMirrorMesh>(Put("box.mesh", d));
    ExpectFloat3(mesh.corners[0], {1, 1, 1});
    ExpectFloat3(mesh.corners[1], {0, 0, 0});
    ExpectFloat3(mesh.corners[2], {0, 0, 0});
    ExpectFloat3(mesh.corners[3], {0, 0, 0});
    // The length is pinned but the direction is left open. The file stores face normals, so none
    // need computing.
    EXPECT_NEAR(Length(mesh.mirrorNormal), 1.0f, 1e-6f);
}

// Broken files: each ends the program with status 1 and a message that names
// the file and the fault.
struct BrokenFile {
    const char* what;
    // Edits the encoded tetrahedron in place and may also change its size.
    void (*patch)(std::vector<uint8_t>& bytes);
    const char* message; // regular expression after `Bad mesh file "broken.mesh": `
};

// The patches rely on the tetrahedron's layout: every table present, 4 vertices, 4 faces, and the
// name's NUL as the last byte. Each face has 12 bytes of indices, so `12 * 3 + 4` is the second
// corner of face 3. The count 0x40000000 is chosen with care in mind for sizes: times 12 it is 3 *
// 2^32, which wraps to 0 in 32 bits, so the range check must use wider arithmetic.
const BrokenFile kBrokenFiles[] = {
    {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(60); },
     "60 bytes, shorter than the 84-byte header"},
    {"vertex count past the end",
     [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kVertexCountOffset, 0x7FFFFFFF); },
     "2147483647 vertices at offset 84 do not lie inside"},
    {"vertex offset past the end",
     [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kVertexOffsetOffset, static_cast<uint32_t>(b.size()) - 8); },
     "4 vertices at offset [0-9]+ do not lie inside"},
    {"vertices in the header", [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kVertexOffsetOffset, 0); },
     "4 vertices at offset 0 do not lie inside"},
    {"normals past the end", [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kNormalCountOffset, 1000); },
     "1000 normals at offset [0-9]+ do not lie inside"},
    {"faces past the end", [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kFaceCountOffset, 0x40000000); },
     "corner vertex indices of 1073741824 faces at offset [0-9]+ do not lie inside"},
    {"corner normal indices past the end",
     [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kCornerNormalOffsetOffset, 0xFFFFFFF0u); },
     "corner normal indices of 4 faces at offset 4294967280 do not lie inside"},
    {"face normals past the end",
     [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kFaceNormalOffsetOffset, static_cast<uint32_t>(b.size())); },
     "face normals of 4 faces at offset [0-9]+ do not lie inside"},
    {"texture coordinates past the end",
     [](std::vector<uint8_t>& b) {
         // Twelve coordinates of 8 bytes are followed by the 6 bytes of "steel" and its NUL.
         // Moving the table by 8 makes it end 2 bytes past the file; moving it by 4 would still
         // fit.
         PatchU32(b, mesh_file::kTexCoordOffsetOffset, FieldU32(b, mesh_file::kTexCoordOffsetOffset) + 8);
     },
     "texture coordinates of 4 faces at offset [0-9]+ do not lie inside"},
    {"material name past the end",
     [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kMaterialOffsetOffset, static_cast<uint32_t>(b.size())); },
     "material name offset [0-9]+ does not lie inside"},
    {"material name without end", [](std::vector<uint8_t>& b) { b.back() = 'x'; },
     "material name at offset [0-9]+ has no end"},
    {"corner names a vertex outside",
     [](std::vector<uint8_t>& b) { PatchU32(b, FieldU32(b, mesh_file::kCornerVertexOffsetOffset) + 12 * 3 + 4, 9000); },
     "face 3 names vertex 9000 of 4"},
    {"corner names a normal outside",
     [](std::vector<uint8_t>& b) { PatchU32(b, FieldU32(b, mesh_file::kCornerNormalOffsetOffset) + 12 * 2 + 8, 4); },
     "face 2 names normal 4 of 4"},
    {"faces without vertices", [](std::vector<uint8_t>& b) { PatchU32(b, mesh_file::kVertexCountOffset, 0); },
     "face 0 names vertex 0 of 0"},
    {"type 0", [](std::vector<uint8_t>& b) { b[mesh_file::kTypeOffset] = 0; },
     "type 0 is neither indexed \\(1\\) nor flat mirror \\(2\\)"},
    {"type 7", [](std::vector<uint8_t>& b) { b[mesh_file::kTypeOffset] = 7; },
     "type 7 is neither indexed \\(1\\) nor flat mirror \\(2\\)"},
};

TEST_F(MeshTest, BrokenFilesEndTheProgramNamingFileAndFault)
{
    for (const BrokenFile& broken : kBrokenFiles) {
        SCOPED_TRACE(broken.what);
        // Every case starts from a fresh encoding, so one patch cannot hide or cause another's
        // fault.
        std::vector<uint8_t> bytes = Encode(Tetrahedron());
        broken.patch(bytes);
        Put("broken.mesh", bytes);
        // The load runs in a child process, so its exit does not end the test and the parent's
        // mesh table stays as it was. That is why one file name can serve all cases. The pattern
        // is matched against stderr, so an exit for another reason does not pass.
        EXPECT_EXIT(FindOrLoadMesh("broken.mesh"), ExitedWithCode(1),
                    std::string("Bad mesh file \"broken.mesh\": ") + broken.message);
    }
}

TEST_F(MeshTest, NormalIndexOutsideTheComputedNormalsIsAFault)
{
    // No normals in the file, so its normal indices are only judged once the
    // vertex normals exist: one per vertex.
    MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    d.hasCornerNormals = true;
    // The writer lets 50 through because there is no normal table to compare it with; Encode would
    // otherwise report a failure.
    d.corners[1].normal = 50;
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    Put("normals.mesh", d);
    EXPECT_EXIT(FindOrLoadMesh("normals.mesh"), ExitedWithCode(1),
                "Bad mesh file \"normals.mesh\": face 0 names normal 50 of 3");
}

TEST_F(MeshTest, NormalIndicesInsideTheFileButPastTheComputedNormalsGetZeroNormals)
{
    struct Case {
        const char* what;
        uint32_t fileNormals; // normals stored in the file (0: none)
        bool weld;
        // One more than the highest normal index a corner names, here 5 + 1. The last case gets 6
        // and not 8: the table is extended as far as the corners need, not back to the stored
        // size.
        uint32_t normalCount; // after loading
        // Equal to normalCount when no padding is expected, in which case the loop over zero
        // normals does not run.
        uint32_t zeroFrom;    // normals from here on are zero vectors
    };
    // Two triangles sharing an edge through duplicated vertices 3 and 5;
    // corner k names vertex k and normal k. The weld leaves four vertices,
    // so the vertex normals number four while corners name normals up to 5.
    const Case cases[] = {
        {"vertex normals after a weld", 0, true, 6, 4},
        {"vertex normals without a weld", 0, false, 6, 6},
        // Eight stored normals are replaced by four vertex normals; indices
        // below eight stay inside the file's own table.
        {"stored normals replaced after a weld", 8, true, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5});
        for (uint32_t k = 0; k < 6; ++k) {
            d.corners[k].normal = k;
        }
        d.hasCornerNormals = true;
        // The value (9, 9, 9) cannot result from these faces, so a stored normal that survived the
        // replacement would show up. A count of 0 leaves the table empty.
        d.normals.assign(c.fileNormals, Float3{9, 9, 9});
        d.weld = c.weld;
        d.weldTolerance = 0.001f;
        d.computeFaceNormals = true;
        d.computeVertexNormals = true;
        const std::string name = std::string(c.what) + ".mesh";
        auto& mesh = Load<IndexedMesh>(Put(name.c_str(), d));
        const MeshGeometry& g = mesh.geometry;
        ASSERT_EQ(g.normals.Count(), c.normalCount);
        for (uint32_t k = 0; k < 6; ++k) {
            // Normal indices stay as the file gave them even when the weld moves the vertices:
            // corner 3 then names vertex 1 but still normal 3.
            EXPECT_EQ(g.faces[k / 3].corners[k % 3].normal, static_cast<int32_t>(k));
        }
        // Face normals (0, 0, 1) summed per vertex: the welded edge sums two.
        ExpectFloat3(g.normals[1], {0, 0, c.weld ? 2.0f : 1.0f});
        for (uint32_t k = c.zeroFrom; k < c.normalCount; ++k) {
            ExpectFloat3(g.normals[k], {0, 0, 0});
        }
    }
    // Past the file's own tables is still a fault: 6 vertices, no normals.
    MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5});
    d.hasCornerNormals = true;
    // The limit is the six vertices in the file, not the four left after the weld. Index 5 is
    // accepted and padded above; 6 is the first one refused.
    d.corners[5].normal = 6;
    d.weld = true;
    d.weldTolerance = 0.001f;
    d.computeFaceNormals = true;
    d.computeVertexNormals = true;
    Put("past.mesh", d);
    EXPECT_EXIT(FindOrLoadMesh("past.mesh"), ExitedWithCode(1),
                "Bad mesh file \"past.mesh\": face 1 names normal 6 of 6");
}

// The material a mesh names is the one of that name in the table, else the
// one read from its file. Two materials loaded before any mesh uses them must
// both survive: the second load may take over the first one's record only if
// the first is gone from the table.
TEST_F(MeshTest, TheNamedMaterialComesFromTheTableOrItsFile)
{
    MaterialFileData red;
    red.diffuse = {255, 0, 0};
    MaterialFileData green;
    green.diffuse = {0, 255, 0};
    green.twoSided = 1;
    PutMaterial("red.mat", red);
    PutMaterial("green.mat", green);
    // Loading a material does not count as using it, so both have no users at this point. The mesh
    // loads below raise each count to 1.
    LoadMaterial("red.mat");
    LoadMaterial("green.mat");

    MaterialFileData blue;
    blue.diffuse = {0, 0, 255};
    PutMaterial("blue.mat", blue); // in no table yet: read from its file

    struct Want {
        const char* name;
        MaterialColor diffuse;
        int32_t twoSided;
    };
    const Want wants[] = {
        {"red.mat", {1, 0, 0, 1}, 0},
        {"green.mat", {0, 1, 0, 1}, 1},
        {"blue.mat", {0, 0, 1, 1}, 0},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
        // Put leaves an existing material file alone. The three files must be written before this,
        // or Put would create default materials in their place.
        d.hasMaterial = true;
        d.materialName = w.name;
        IndexedMesh& mesh = Load<IndexedMesh>(Put((std::string(w.name) + ".mesh").c_str(), d));
        ++mesh.userCount; // held, as a mesh object would, so the next mesh takes a slot of its own
        const Material& m = GetMaterial(mesh.materialIndex);
        EXPECT_EQ(m.name, w.name);
        // Diffuse bytes arrive as fractions, 255 becoming 1. The alpha in the table of wanted
        // values is not compared.
        EXPECT_FLOAT_EQ(m.diffuse.r, w.diffuse.r);
        EXPECT_FLOAT_EQ(m.diffuse.g, w.diffuse.g);
        EXPECT_FLOAT_EQ(m.diffuse.b, w.diffuse.b);
        EXPECT_EQ(m.twoSided, w.twoSided);
        EXPECT_EQ(m.userCount, 1);
    }
    // Red and green were found in the table and added nothing; blue was read from its file and is
    // the third. A higher count would mean a duplicate.
    EXPECT_EQ(MaterialCount(), 3);
}

TEST_F(MeshTest, AMaterialWithoutFileEndsTheProgram)
{
    MeshFileData d = Bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    d.hasMaterial = true;
    d.materialName = "nowhere.mat";
    // Written directly, because Put would create the missing material file and the load would
    // succeed.
    dir_.Write("orphan.mesh", Encode(d));
    EXPECT_EXIT(FindOrLoadMesh("orphan.mesh"), ExitedWithCode(1), "Material file not found");
}

TEST_F(MeshTest, MissingFileEndsTheProgram)
{
    // The message repeats the name as it was passed, with its leading `.\`. The pattern escapes
    // the dots and the backslash for the regular expression and again for the string literal.
    EXPECT_EXIT(FindOrLoadMesh(".\\nowhere.mesh"), ExitedWithCode(1), "Mesh file \"\\.\\\\nowhere\\.mesh\" not found");
    // The same fault reached through the load command instead of the table lookup. The mesh is
    // created inside the statement, so it exists in the child process and not in the parent's
    // table.
    EXPECT_EXIT(
        {
            CreateMesh(1, "x");
            SendMeshMessage(kMeshCommandLoad, "nowhere.mesh");
        },
        ExitedWithCode(1), "Mesh file \"nowhere.mesh\" not found");
}

} // namespace
