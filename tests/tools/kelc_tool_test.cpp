// The kelc command as a user runs it; its files loaded back through the
// engine's mesh loader.
#include "kel/kel_base.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

namespace {

// Drives the kelc command through the shell in a temporary folder and checks its exit status, its
// messages and the mesh files it leaves behind. A test writes its input there, runs the command
// through Kelc, asserts status 0, and then takes the mesh from LoadBack, so that the engine's own
// loader judges the output. Relative file names work on both sides because the fixture makes the
// folder the current directory. The engine's meshes and materials are shared by the whole process,
// so the fixture clears them around each test, and loops that reuse a file name clear the meshes
// again before each load.
const std::string kKelc = std::string(TOLVEX_BIN_DIR) + "/kelc";

ToolRun Kelc(const TempDir& dir, const std::string& arguments)
{
    return RunTool(dir, kKelc, arguments);
}

class KelcTool : public ::testing::Test {
protected:
    // cwd_ is built from dir_, which is already constructed here because members are initialised
    // in the order of their declaration.
    KelcTool()
        : cwd_(dir_.Root())
    {
    }
    void SetUp() override
    {
        // Cleared before the test as well as after it, so that nothing loaded earlier in the
        // process is found under a name this test uses.
        ResetMeshes();
        ResetMaterials();
    }
    void TearDown() override
    {
        ResetMeshes();
        ResetMaterials();
    }
    const IndexedMesh& LoadBack(const char* name)
    {
        // The reference is to the engine's own mesh, so a caller must be done with it before the
        // next ResetMeshes.
        Mesh& mesh = GetMesh(FindOrLoadMesh(name));
        // A gtest ASSERT_ returns without a value and cannot be used in a function that returns a
        // reference, hence EXPECT_GE. A kind of 1 or more is what the downcast below relies on.
        EXPECT_GE(mesh.Kind(), 1);
        return static_cast<const IndexedMesh&>(mesh);
    }
    // Must stay declared before cwd_: members are destroyed in reverse order, so cwd_ goes while
    // the folder is still there.
    TempDir dir_;
    ScopedCwd cwd_;
};

// A square as one quad, a triangle, and a pentagon; the square's corners name
// normals and texture coordinates.
const char kObj[] = "# test\n"
                    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 3 1 0\nv 2.5 2 0\nv 2 1 0\n"
                    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                    "vn 0 0 1\nvn 0 0 -1\n"
                    "o square\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
                    "o triangle\nf 1/1/2 3/3/2 2/2/2\n"
                    "o pentagon\nf 5/1/1 6/2/1 7/3/1 8/4/1 9/1/1\n";

TEST_F(KelcTool, ObjQuadsAndPolygonsAreFannedWithNormalsAndTexCoords)
{
    PutFile(dir_.Path("shape.obj"), kObj);
    PutFile(dir_.Path("brass.txt"), "diffuse #FF8000\n");
    ASSERT_EQ(Kelc(dir_, "material brass.txt -o brass").status, 0);
    // The last color component, 255, is the one checked below; it comes back as 255 / 255 = 1.0.
    ToolRun run = Kelc(dir_, "mesh shape.obj -o shape.mesh --material brass --color 10,20,255");
    ASSERT_EQ(run.status, 0) << run.err;
    const IndexedMesh& mesh = LoadBack("shape.mesh");
    const MeshGeometry& g = mesh.geometry;
    // Corners that name the same vertex share it: the file's 9 v lines stay 9 vertices, although
    // the 6 triangles have 18 corners.
    ASSERT_EQ(g.vertices.Count(), 9u);
    ASSERT_EQ(g.normals.Count(), 2u);
    // A polygon of n corners gives n - 2 triangles: the square 2, the triangle 1 and the pentagon
    // 3.
    ASSERT_EQ(g.faces.Count(), 2u + 1u + 3u);
    // Fans around the first corner: (1 2 3) (1 3 4), the triangle, then the
    // pentagon's (5 6 7) (5 7 8) (5 8 9); OBJ counts from 1.
    const int32_t vertices[18] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 4, 5, 6, 4, 6, 7, 4, 7, 8};
    // Only the triangle names vn 2, which is index 1 here; the square and the pentagon name vn 1,
    // index 0.
    const int32_t normals[18] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 18; ++i) {
        // Three entries of the flat tables make one face. For example i = 4 is face 1, corner 1,
        // where the square's second triangle (0, 2, 3) has vertex 2.
        EXPECT_EQ(g.faces[i / 3].corners[i % 3].vertex, vertices[i]) << i;
        EXPECT_EQ(g.faces[i / 3].corners[i % 3].normal, normals[i]) << i;
    }
    ASSERT_EQ(g.channels[0].dimension, 2);
    // OBJ's v counts from the image's bottom, the engine's from its top.
    EXPECT_EQ(g.channels[0].coords2[4][0], 1.0f); // square's second triangle, corner 1: vt 3 (1, 1)
    EXPECT_EQ(g.channels[0].coords2[4][1], 0.0f);
    // Texture coordinates are stored per corner, three to a face, so index 5 is face 1, corner 2.
    EXPECT_EQ(g.channels[0].coords2[5][0], 0.0f); // vt 4 (0, 1)
    EXPECT_EQ(g.channels[0].coords2[5][1], 0.0f);
    EXPECT_EQ(g.normals[1].z, -1.0f);
    EXPECT_EQ(GetMaterial(mesh.materialIndex).name, "brass");
    // The green of #FF8000 is hex 80, which is 128.
    EXPECT_FLOAT_EQ(GetMaterial(mesh.materialIndex).diffuse.g, 128 / 255.0f) << "read from the material's file";
    EXPECT_FLOAT_EQ(mesh.color[2], 1.0f);
    // The largest x comes from the vertices at x = 3 and the largest y from the pentagon's tip
    // (2.5, 2, 0). The two maxima belong to different vertices.
    EXPECT_FLOAT_EQ(mesh.bounds.boxMax.x, 3.0f);
    EXPECT_FLOAT_EQ(mesh.bounds.boxMax.y, 2.0f);
}

TEST_F(KelcTool, ObjTextureCoordinatesAreStoredFromTheImagesTopRow)
{
    // A texture coordinate (u, v) of OBJ is (u, 1 - v) for the engine; a
    // missing v is 0, the image's bottom row. A corner without one stays 0, 0.
    struct Case {
        const char* vt;
        float u, t;
    };
    // The pair after each line is what the engine should hold: 0.875 becomes 1 - 0.875 = 0.125,
    // and -1.5 becomes 2.5, so values outside 0 to 1 are neither clamped nor wrapped. The third
    // number of "vt 0.75 0 0.5" has no effect.
    const Case cases[] = {
        {"vt 0.25 0.875", 0.25f, 0.125f}, {"vt 0.5", 0.5f, 1.0f}, {"vt 0.75 0 0.5", 0.75f, 1.0f},
        {"vt 2 -1.5", 2.0f, 2.5f},        {"vt 0 1", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vt);
        // Each case writes t.mesh anew, so the mesh loaded for the case before must be dropped or
        // it could be found again under the same name.
        ResetMeshes();
        // Corners 1 and 3 name the coordinate under test and corner 2 names none, so one face
        // covers both the flipped and the absent case.
        PutFile(dir_.Path("t.obj"), std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n") + c.vt + "\nf 1/1 2 3/1\n");
        ToolRun run = Kelc(dir_, "mesh t.obj -o t.mesh");
        ASSERT_EQ(run.status, 0) << run.err;
        const MeshGeometry& g = LoadBack("t.mesh").geometry;
        ASSERT_EQ(g.channels[0].dimension, 2);
        EXPECT_FLOAT_EQ(g.channels[0].coords2[0][0], c.u);
        EXPECT_FLOAT_EQ(g.channels[0].coords2[0][1], c.t);
        EXPECT_FLOAT_EQ(g.channels[0].coords2[1][0], 0.0f);
        // The flip must not touch a corner that names no coordinate: 1 - 0 would turn its 0 into
        // 1.
        EXPECT_FLOAT_EQ(g.channels[0].coords2[1][1], 0.0f);
        EXPECT_FLOAT_EQ(g.channels[0].coords2[2][1], c.t);
    }
}

TEST_F(KelcTool, NegativeIndicesRightAfterTheirElementsNameTheFirst)
{
    // -count is element 1: "f -3 -2 -1" after three vertices is the triangle 1 2 3.
    PutFile(dir_.Path("t.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nvt 0 0\nvt 1 1\nf 1/-2 2/-1 3/-2\n");
    ToolRun run = Kelc(dir_, "mesh t.obj -o t.mesh");
    ASSERT_EQ(run.status, 0) << run.err;
    const MeshGeometry& g = LoadBack("t.mesh").geometry;
    ASSERT_EQ(g.faces.Count(), 2u);
    // -3 with three vertices read is element 3 - 3 + 1 = 1, stored as index 0. The -2 and -1 after
    // it give indices 1 and 2.
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(g.faces[0].corners[c].vertex, c);
    // The first face names no coordinates but still takes slots 0 to 2, so the second face starts
    // at slot 3 and its corner 2 is slot 4.
    EXPECT_FLOAT_EQ(g.channels[0].coords2[4][0], 1.0f); // second face, corner 2: vt -1, the second (1, 1)
    EXPECT_FLOAT_EQ(g.channels[0].coords2[4][1], 0.0f);
    // The v of 0 is stored as 1 - 0 = 1.
    EXPECT_FLOAT_EQ(g.channels[0].coords2[3][1], 1.0f); // vt -2, the first (0, 0)
}

TEST_F(KelcTool, DumpTellsTheFile)
{
    PutFile(dir_.Path("shape.obj"), kObj);
    // The nearest two vertices of the shape are 1 apart, so a weld tolerance of 0.25 merges none
    // and the dump still counts 9.
    ASSERT_EQ(Kelc(dir_, "mesh shape.obj -o shape.mesh --weld 0.25 --vertex-normals --flat-mirror").status, 0);
    ToolRun dump = Kelc(dir_, "dump shape.mesh");
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The output is compared whole, so the order and spelling of its lines are fixed too. The OBJ
    // file names normals, yet none are stored when --vertex-normals asks for computed ones, and
    // that option also turns on face normals. Without --material and --color the file shows "-"
    // and white.
    EXPECT_EQ(dump.out, "type 2 flat-mirror\n"
                        "vertices 9\n"
                        "normals 0\n"
                        "faces 6\n"
                        "corner normals no\n"
                        "face normals no\n"
                        "texture coordinates yes\n"
                        "material -\n"
                        "weld 0.25\n"
                        "compute face normals yes\n"
                        "compute vertex normals yes\n"
                        "color 255,255,255\n"
                        "box 0,0,0 3,2,0\n");
}

TEST_F(KelcTool, PrimitivesLoadBackWithSaneBoundsAndOutwardFaces)
{
    struct Case {
        const char* arguments;
        Float3 boxMax;
        float radius;
        bool convex;
    };
    // The sizes follow from the options. A cube of size 2 reaches 1 on each axis, and its corners
    // lie sqrt(3) from the center; the cylinder's rim is at radius 1 and height 1.5, so sqrt(1 +
    // 2.25). The torus reaches 1 + 0.25 = 1.25, and its radius is 1.25 as well, because the bound
    // is measured to the vertices and not to the corners of the box.
    const Case cases[] = {
        {"--primitive cube --size 2", {1, 1, 1}, std::sqrt(3.0f), true},
        {"--primitive sphere --radius 2 --segments 12 --rings 6", {2, 2, 2}, 2, true},
        {"--primitive torus --radius 1 --tube 0.25", {1.25f, 0.25f, 1.25f}, 1.25f, false},
        {"--primitive plane --size 4 --segments 3", {2, 0, 2}, std::sqrt(8.0f), false},
        {"--primitive cylinder --radius 1 --height 3 --segments 16", {1, 1.5f, 1}, std::sqrt(1 + 2.25f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ResetMeshes();
        // The loop below reads faceNormals by face, so each shape is made with --face-normals.
        ToolRun run = Kelc(dir_, std::string("mesh ") + c.arguments + " --face-normals -o shape.mesh");
        ASSERT_EQ(run.status, 0) << run.err;
        const IndexedMesh& mesh = LoadBack("shape.mesh");
        const MeshGeometry& g = mesh.geometry;
        EXPECT_NEAR(mesh.bounds.boxMax.x, c.boxMax.x, 1e-5f);
        EXPECT_NEAR(mesh.bounds.boxMax.y, c.boxMax.y, 1e-5f);
        EXPECT_NEAR(mesh.bounds.boxMax.z, c.boxMax.z, 1e-5f);
        // The shapes are centered on the origin, so the smallest x is the largest one negated.
        EXPECT_NEAR(mesh.bounds.boxMin.x, -c.boxMax.x, 1e-5f);
        EXPECT_NEAR(mesh.bounds.radius, c.radius, 1e-4f);
        EXPECT_EQ(g.channels[0].dimension, 2);
        // One coordinate per corner of each face, not per vertex, so that a vertex on a seam can
        // have different ones in different faces.
        EXPECT_EQ(g.channels[0].coords2.Count(), 3 * g.faces.Count());
        ASSERT_GT(g.faces.Count(), 0u);
        for (uint32_t f = 0; f < g.faces.Count(); ++f) {
            const Float3 n = g.faceNormals[f];
            // A triangle without area has no direction to give a normal of length 1.
            ASSERT_NEAR(Length(n), 1.0f, 1e-4f) << "face " << f << " is degenerate";
            const MeshTriangle& t = g.faces[f];
            Float3 a = g.vertices[static_cast<uint32_t>(t.corners[0].vertex)];
            Float3 b = g.vertices[static_cast<uint32_t>(t.corners[1].vertex)];
            Float3 cc = g.vertices[static_cast<uint32_t>(t.corners[2].vertex)];
            Float3 centroid{(a.x + b.x + cc.x) / 3, (a.y + b.y + cc.y) / 3, (a.z + b.z + cc.z) / 3};
            // The stored per-corner normal agrees with the winding.
            EXPECT_GT(Dot(n, g.normals[static_cast<uint32_t>(t.corners[0].normal)]), 0.0f) << "face " << f;
            // On a convex shape, going from the center to a face's middle means going outward.
            // That fails for the torus, whose inner faces look toward the center, and for the
            // plane, where the product is 0.
            if (c.convex) {
                EXPECT_GT(Dot(n, Subtract(centroid, mesh.bounds.center)), 0.0f) << "face " << f;
            }
        }
    }
}

TEST_F(KelcTool, WeldedSphereIsClosed)
{
    // Without welding, the sphere keeps separate vertices where its grid closes on itself; the
    // tolerance only has to join points that coincide.
    ASSERT_EQ(Kelc(dir_, "mesh --primitive sphere --segments 8 --rings 4 --weld 0.0001 --vertex-normals "
                         "--face-normals -o ball.mesh")
                  .status,
              0);
    const IndexedMesh& mesh = LoadBack("ball.mesh");
    // 9 x 5 grid points: the seam column and the pole rows collapse to
    // 8 x 3 + 2 points.
    EXPECT_EQ(mesh.geometry.vertices.Count(), 26u);
    // Computed vertex normals are stored one per vertex, so welding brings their count down as
    // well.
    EXPECT_EQ(mesh.geometry.normals.Count(), 26u);
}

// --vertex-normals alone still gives lit normals: the face normals the sums
// are made of come with it.
TEST_F(KelcTool, VertexNormalsAloneAreNotZero)
{
    ASSERT_EQ(Kelc(dir_, "mesh --primitive sphere --segments 8 --rings 4 --weld 0.0001 --vertex-normals "
                         "-o ball.mesh")
                  .status,
              0);
    const MeshGeometry& g = LoadBack("ball.mesh").geometry;
    // The loop indexes the normals by vertex number, so the counts must agree before it starts.
    ASSERT_EQ(g.normals.Count(), g.vertices.Count());
    for (uint32_t v = 0; v < g.vertices.Count(); ++v) {
        // The sphere is centered on the origin, so a vertex's position is also its outward
        // direction. A zero normal would give a product of 0 and one pointing inward a negative
        // product.
        EXPECT_GT(Dot(g.normals[v], g.vertices[v]), 0.1f) << "vertex " << v << " has no outward normal";
    }
}

TEST_F(KelcTool, ErrorsAndUsage)
{
    PutFile(dir_.Path("shape.obj"), kObj);
    PutFile(dir_.Path("empty.obj"), "v 0 0 0\n");
    PutFile(dir_.Path("badvt.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/5 3/1\n");
    PutFile(dir_.Path("badv.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
    // Nine bytes, the number the dump message must report.
    PutFile(dir_.Path("short.mesh"), "too short");
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    // Status 2 is for a command line that cannot be carried out as written; status 1 is for one
    // that is well formed but fails on its files.
    const Case cases[] = {
        {"", 2, "no command"},
        {"bake x.txt -o x", 2, "unknown command bake"},
        {"mesh shape.obj", 2, "no output file"},
        {"mesh -o out.mesh", 2, "no input file or --primitive"},
        {"mesh shape.obj --primitive cube -o out.mesh", 2, "an input file and --primitive together"},
        {"mesh shape.obj -o out.mesh --weld 0", 2, "--weld needs a tolerance above 0"},
        {"mesh shape.obj -o out.mesh --color 1,2", 2, "--color needs R,G,B"},
        {"mesh shape.obj -o out.mesh --color 1,2,256", 2, "--color needs R,G,B"},
        {"mesh shape.obj -o out.mesh --shiny", 2, "unknown option --shiny"},
        {"mesh --primitive cube --rings 3 -o out.mesh", 2, "a cube has no parameter --rings"},
        {"mesh --primitive sphere --segments 2 -o out.mesh", 2, "segments must be a whole number from 3"},
        {"mesh --primitive cube --size -1 -o out.mesh", 2, "size must be above 0"},
        {"mesh missing.obj -o out.mesh", 1, "cannot read OBJ file \"missing.obj\""},
        {"mesh empty.obj -o out.mesh", 1, "has no faces"},
        {"mesh badvt.obj -o out.mesh", 1, "badvt.obj:5: the face names texture coordinate 5 of 1"},
        {"mesh badv.obj -o out.mesh", 1, "badv.obj:4: the face names vertex 9 of 3"},
        {"mesh shape.obj -o nowhere/out.mesh", 1, "nowhere/out.mesh: No such file or directory"},
        {"dump missing.mesh", 1, "cannot read \"missing.mesh\""},
        {"dump short.mesh", 1, "bad mesh file \"short.mesh\": 9 bytes, shorter than the 84-byte header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = Kelc(dir_, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // All cases share the folder and none may succeed, so an out.mesh left by any of them
        // would show here.
        EXPECT_FALSE(std::filesystem::exists(dir_.Path("out.mesh")));
    }
}

// A polygon of n corners on the unit circle, its vertices numbered from
// `first` (1-based), as OBJ text.
std::string Polygon(int n, int first)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        // i stops at n - 1, so the last corner does not fall on the first one again.
        const double angle = 2 * M_PI * i / n;
        text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    }
    text += "f";
    // These indices are absolute, so a polygon that follows others must be told how many vertices
    // come before it: after 1000 of them, `first` is 1001.
    for (int i = 0; i < n; ++i) text += " " + std::to_string(first + i);
    return text + "\n";
}

TEST_F(KelcTool, PolygonsOfAnyNumberOfCornersAreFanned)
{
    // 1000 and 300 corners do not fit a byte; the triangle after them must
    // stay a face of its own.
    PutFile(dir_.Path("big.obj"), Polygon(1000, 1) + Polygon(300, 1001) + "f -1 -2 -3\n");
    ToolRun run = Kelc(dir_, "mesh big.obj -o big.mesh");
    ASSERT_EQ(run.status, 0) << run.err;
    const MeshGeometry& g = LoadBack("big.mesh").geometry;
    ASSERT_EQ(g.vertices.Count(), 1300u);
    // 1000 - 2, 300 - 2 and one for the triangle, 1297 in all. Counts cut to a byte would be 232
    // and 44 corners and give far fewer faces.
    ASSERT_EQ(g.faces.Count(), 998u + 298u + 1u);
    for (uint32_t f = 0; f < 998; ++f) {
        ASSERT_EQ(g.faces[f].corners[0].vertex, 0);
        ASSERT_EQ(g.faces[f].corners[1].vertex, static_cast<int32_t>(f + 1));
        ASSERT_EQ(g.faces[f].corners[2].vertex, static_cast<int32_t>(f + 2));
    }
    // The second fan starts at face 998 and turns around its own first corner, OBJ vertex 1001,
    // which is index 1000.
    EXPECT_EQ(g.faces[998].corners[0].vertex, 1000);
    EXPECT_EQ(g.faces[998 + 297].corners[2].vertex, 1299);
    // Face 1296 is the last one. Its corners count back from 1300 vertices, so -1 is index 1299,
    // and the order -1 -2 -3 must be kept as written.
    const MeshTriangle& last = g.faces[998 + 298];
    EXPECT_EQ(last.corners[0].vertex, 1299);
    EXPECT_EQ(last.corners[1].vertex, 1298);
    EXPECT_EQ(last.corners[2].vertex, 1297);
}

TEST_F(KelcTool, ObjErrorsNameTheFileAndLine)
{
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"v abc 5 5\n", "t.obj:1: bad number 'abc' in v"},
        {"v 1 2 3\nv 7 7 1e999\n", "t.obj:2: bad number '1e999' in v"},
        {"v 7 7 1e39\n", "t.obj:1: bad number '1e39' in v"},
        {"v 1 2 nan\n", "t.obj:1: bad number 'nan' in v"},
        {"v 1 2 3x\n", "t.obj:1: bad number '3x' in v"},
        {"v 8 8\n", "t.obj:1: v needs 3 to 7 numbers, got 2"},
        {"vn 0 0\n", "t.obj:1: vn needs 3 numbers, got 2"},
        {"vt\n", "t.obj:1: vt needs 1 to 3 numbers, got 0"},
        {"vt 0.5 inf\n", "t.obj:1: bad number 'inf' in vt"},
        {triangle + "f 1 2\n", "t.obj:4: a face needs at least 3 corners, got 2"},
        {triangle + "f 1 2 x\n", "t.obj:4: bad corner 'x'"},
        {triangle + "f 1 2 3/\n", "t.obj:4: bad corner '3/'"},
        {triangle + "f 1 2 3//\n", "t.obj:4: bad corner '3//'"},
        {triangle + "f 1 2 0\n", "t.obj:4: bad corner '0' (OBJ counts from 1)"},
        {triangle + "f 1 2 4\n", "t.obj:4: the face names vertex 4 of 3"},
        {triangle + "f 1 2 -4\n", "t.obj:4: the face names vertex -4 of 3"},
        {triangle + "f 1 2 99999999999\n", "t.obj:4: bad corner '99999999999'"},
        {triangle + "vn 0 0 1\nf 1//1 2//1 3//2\n", "t.obj:5: the face names normal 2 of 1"},
        {triangle + "f 1 2 3\nf 3 2 4\nv 1 1 0\nf 1 2 5\n", "t.obj:7: the face names vertex 5 of 4"},
        // Bad words are quoted escaped, and at most 60 bytes of them.
        {"v 1\x1b[2J\xff 5 5\n", "t.obj:1: bad number '1\\x1B[2J\\xFF' in v"},
        {triangle + "f 1 2 x\x01\n", "t.obj:4: bad corner 'x\\x01'"},
        {"v " + std::string(100, '9') + "x 5 5\n",
         "t.obj:1: bad number '" + std::string(60, '9') + "... (101 bytes)' in v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutFile(dir_.Path("t.obj"), c.text);
        ToolRun run = Kelc(dir_, "mesh t.obj -o out.mesh");
        EXPECT_EQ(run.status, 1);
        // The whole of stderr is compared, so the tool must stop at the first error and print
        // nothing beside it.
        EXPECT_EQ(run.err, std::string("kelc: ") + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir_.Path("out.mesh")));
    }
    // Forward references, a fourth coordinate, vertex colours, "+1", and
    // lines the mesh does not use are fine.
    PutFile(dir_.Path("t.obj"), "f 1 2 3\nv 0 0 0 1\nv +1 0 0 1 0.5 0.5\nv 0 1e0 0\nusemtl x\ns off\nl 1 2\n");
    ToolRun ok = Kelc(dir_, "mesh t.obj -o out.mesh");
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(KelcTool, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    PutFile(dir_.Path("shape.obj"), kObj);
    PutFile(dir_.Path("out.mesh"), "old");
    ASSERT_EQ(Kelc(dir_, "mesh shape.obj -o out.mesh").status, 0);
    // More than the 84-byte header means that the three old bytes were replaced by a mesh with
    // content.
    EXPECT_GT(GetFile(dir_.Path("out.mesh")).size(), 84u);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Root())) {
        // The comparison adds 0 or 1, so this counts the names with ".tmp-" anywhere in them.
        files += entry.path().filename().string().find(".tmp-") != std::string::npos;
    }
    EXPECT_EQ(files, 0u);
    // A bad input leaves an existing output untouched.
    PutFile(dir_.Path("out.mesh"), "old");
    EXPECT_EQ(Kelc(dir_, "mesh empty.obj -o out.mesh").status, 1);
    EXPECT_EQ(GetFile(dir_.Path("out.mesh")), TextBytes("old"));
}

} // namespace
