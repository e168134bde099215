// The texture table on a real GL context: texture files written through the
// engine's own writer into a fresh current folder, loaded by name, uploaded
// and bound, with GL state read back by glGet*.
#include "engine_test_support.h"
#include "gl_context.h"
#include "image_fixtures.h"
#include "kel/materials/gl_entry_points.h"
#include "kel/materials/texture_file.h"
#include "kel/scene/rendered_textures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;

namespace {

void* FindGLProc(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

// The clock the rendered textures read, set by the test; a 64 x 64 window,
// the size of the fixture's.
class TestClock final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::exit(1);
    }
    int32_t WindowWidth() const override { return 64; }
    int32_t WindowHeight() const override { return 64; }
    int32_t GetClock() const override { return clock; }
    int32_t clock = 5;
};

class TextureGlTest : public GlContextTest {
protected:
    TextureGlTest()
        : cwd_(dir_.Root())
    {
    }
    void SetUp() override
    {
        GlContextTest::SetUp();
        ResetMaterials();
        ResetTextures();
        ResetGLEntryPoints();
        SetGLProcLookup(FindGLProc);
        QueryGLEntryPoints();
    }
    void TearDown() override
    {
        ResetMaterials();
        ResetTextures();
        SetGLProcLookup(nullptr);
        ResetGLEntryPoints();
        GlContextTest::TearDown();
    }

    // A texture file of `data` written as `name`.
    void Put(const char* name, const TextureFileData& data)
    {
        std::vector<uint8_t> bytes;
        std::string fault;
        ASSERT_TRUE(WriteTextureFile(data, &bytes, &fault)) << fault;
        dir_.Write(name, bytes);
    }

    // An image texture of w x h pixels of `bytesPerPixel` bytes, all `value`.
    static TextureFileData Stored(uint16_t w, uint16_t h, uint32_t format = texture_file::kFormatRgb,
                                  uint8_t value = 90)
    {
        TextureFileData d;
        d.width = w;
        d.height = h;
        d.pixelFormat = format;
        d.internalFormat = format;
        d.blocks.push_back(std::vector<uint8_t>(size_t{w} * h * texture_file::PixelBytes(format), value));
        return d;
    }

    static GLint GetTexParameter(GLenum what)
    {
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
        return v;
    }

    static GLint LevelInt(GLenum target, GLenum what)
    {
        GLint v = 0;
        glGetTexLevelParameteriv(target, 0, what, &v);
        return v;
    }

    TempDir dir_;
    ScopedCwd cwd_;
};

// Sizes are rounded up to powers of two, never down; a size that is one
// already is uploaded as it is.
TEST_F(TextureGlTest, ImagesAreUploadedAtThePowersOfTwoAboveThem)
{
    struct Case {
        uint16_t width, height;
        GLint uploadedWidth, uploadedHeight;
    };
    const Case cases[] = {{100, 60, 128, 64}, {64, 64, 64, 64}, {1, 1, 1, 1}, {65, 3, 128, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string name = "t" + std::to_string(c.width) + "x" + std::to_string(c.height);
        Put(name.c_str(), Stored(c.width, c.height));
        Texture& t = GetTexture(FindOrLoadTexture(name.c_str()));
        ASSERT_EQ(t.Kind(), texture_file::kKindImage);
        EXPECT_TRUE(t.created);
        glBindTexture(GL_TEXTURE_2D, t.glName);
        EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), c.uploadedWidth);
        EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), c.uploadedHeight);
        // The scaled pixels keep the image's colour.
        std::vector<uint8_t> texels(static_cast<size_t>(c.uploadedWidth) * c.uploadedHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels.front(), 90);
        EXPECT_EQ(texels.back(), 90);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGlTest, CompressedImagesAreUploadedAtTheirOwnSize)
{
    ASSERT_NE(CompressedTexImage2D(), nullptr);
    TextureFileData d;
    d.width = 6;
    d.height = 6;
    d.pixelFormat = texture_file::kFormatRgbaDxt5;
    d.internalFormat = texture_file::kFormatRgbaDxt5;
    d.blocks.push_back(std::vector<uint8_t>(4 * 16, 0)); // 2 x 2 blocks of 4 x 4
    Put("dxt5", d);
    Texture& t = GetTexture(FindOrLoadTexture("dxt5"));
    glBindTexture(GL_TEXTURE_2D, t.glName);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_COMPRESSED), GL_TRUE);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 6);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 6);
}

TEST_F(TextureGlTest, MipmapsAreLeftToTheDriverWhenAsked)
{
    TextureFileData d = Stored(8, 8);
    d.mipmap = 1;
    Put("mipmapped", d);
    Put("plain", Stored(8, 8));
    glBindTexture(GL_TEXTURE_2D, GetTexture(FindOrLoadTexture("mipmapped")).glName);
    EXPECT_EQ(GetTexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 8);
    GLint level3 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &level3);
    EXPECT_EQ(level3, 1); // built down to 1 x 1
    glBindTexture(GL_TEXTURE_2D, GetTexture(FindOrLoadTexture("plain")).glName);
    EXPECT_EQ(GetTexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

// An image named by the file is decoded and uploaded in its own layout,
// whatever pixel format the file names.
TEST_F(TextureGlTest, AReferencedImageIsUploadedInTheLayoutItDecodesTo)
{
    PngFixture png;
    png.width = 3;
    png.height = 2;
    png.colorType = PNG_COLOR_TYPE_RGBA;
    png.rows.assign(3 * 2 * 4, 200);
    dir_.Write("leaf.png", MakePng(png));
    TextureFileData d;
    d.pixelFormat = texture_file::kFormatRgb; // wrong: the image has alpha
    d.internalFormat = texture_file::kFormatRgba;
    d.hasImageName = true;
    d.imageName = "leaf.png";
    Put("leaf.tex", d);
    Texture& t = GetTexture(FindOrLoadTexture("leaf.tex"));
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.pixelFormat, static_cast<GLenum>(GL_RGBA));
    glBindTexture(GL_TEXTURE_2D, t.glName);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 2);
}

// The pixel format of a file counts only for the pixels it stores: a
// decoded image is uploaded in its own layout, a dynamic cube map renders in
// GL_RGB, so a format the upload does not know is no fault there.
TEST_F(TextureGlTest, AnUnknownPixelFormatMattersOnlyForStoredPixels)
{
    constexpr uint32_t kUnknown = 0x1234;
    PngFixture png;
    png.width = 2;
    png.height = 2;
    png.colorType = PNG_COLOR_TYPE_RGBA;
    png.rows.assign(2 * 2 * 4, 90);
    dir_.Write("leaf.png", MakePng(png));
    TextureFileData referenced;
    referenced.pixelFormat = kUnknown;
    referenced.internalFormat = texture_file::kFormatRgba;
    referenced.hasImageName = true;
    referenced.imageName = "leaf.png";
    Put("leaf.tex", referenced);
    TextureFileData live;
    live.kind = texture_file::kKindCubeMap;
    live.width = 16;
    live.height = 16;
    live.pixelFormat = kUnknown;
    live.farDistance = 10;
    Put("live.tex", live);

    Texture& leaf = GetTexture(FindOrLoadTexture("leaf.tex"));
    EXPECT_TRUE(leaf.created);
    EXPECT_EQ(leaf.pixelFormat, static_cast<GLenum>(GL_RGBA)) << "the decoded image's layout";
    Texture& cube = GetTexture(FindOrLoadTexture("live.tex"));
    EXPECT_EQ(cube.Kind(), texture_file::kKindCubeMap);
    EXPECT_FALSE(static_cast<CubeMapTexture&>(cube).hasFileData);
}

TEST_F(TextureGlTest, BrokenOrMissingFilesEndTheProgramNamingTheFile)
{
    dir_.Write("noise.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
    TextureFileData undecodable;
    undecodable.hasImageName = true;
    undecodable.imageName = "noise.png";
    Put("noise.tex", undecodable);
    TextureFileData missingImage = undecodable;
    missingImage.imageName = "gone.png";
    Put("gone.tex", missingImage);
    std::vector<uint8_t> bytes;
    std::string fault;
    // The writer refuses it, so the bytes are cut by hand: 4 x 4 x 3 = 48.
    ASSERT_TRUE(WriteTextureFile(Stored(4, 4), &bytes, &fault)) << fault;
    bytes[bytes.size() - 48 - 4] = 47;
    bytes.pop_back();
    dir_.Write("short.tex", bytes);

    EXPECT_EXIT(FindOrLoadTexture("nowhere.tex"), ExitedWithCode(1), "^Texture file not found: \"nowhere.tex\"\n$");
    EXPECT_EXIT(FindOrLoadTexture("noise.tex"), ExitedWithCode(1),
                "Bad texture file \"noise.tex\": its image \"noise.png\" does not decode");
    EXPECT_EXIT(FindOrLoadTexture("gone.tex"), ExitedWithCode(1),
                "Bad texture file \"gone.tex\": its image \"gone.png\" is not found");
    EXPECT_EXIT(FindOrLoadTexture("short.tex"), ExitedWithCode(1), "Bad texture file \"short.tex\": ");
}

TEST_F(TextureGlTest, BindingActsOnlyOnAChangeAndUnbindsCubeMaps)
{
    Put("a", Stored(2, 2));
    TextureFileData cube = Stored(2, 2);
    cube.kind = texture_file::kKindCubeMap;
    cube.blocks.assign(6, cube.blocks[0]);
    Put("sky", cube);
    // Each held, as a material would, so that the next load does not take it over.
    const int32_t a = FindOrLoadTexture("a");
    AddTextureUser(a);
    const int32_t sky = FindOrLoadTexture("sky");
    AddTextureUser(sky);
    // A load forgets the binding: the next bind always binds.
    EXPECT_EQ(BoundTexture(), -1);

    BindTexture(a, RenderState{});
    EXPECT_TRUE(IsOn(GL_TEXTURE_2D));
    EXPECT_EQ(static_cast<GLuint>(GetInt(GL_TEXTURE_BINDING_2D)), GetTexture(a).glName);
    glBindTexture(GL_TEXTURE_2D, 0);
    BindTexture(a, RenderState{}); // bound already: no GL call, so the 0 stays
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0);

    BindTexture(sky, RenderState{});
    EXPECT_TRUE(IsOn(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(IsOn(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(IsOn(GL_TEXTURE_GEN_R));
    BindTexture(a, RenderState{}); // the cube map's Unbind switches its state off
    EXPECT_FALSE(IsOn(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(IsOn(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(IsOn(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(IsOn(GL_TEXTURE_GEN_R));
    GLfloat matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    EXPECT_EQ(matrix[0], 1.0f);
    EXPECT_EQ(matrix[5], 1.0f);

    // A load between two binds of -1 while a cube map is bound: it is still
    // unbound, and texturing goes off.
    BindTexture(sky, RenderState{});
    Put("b", Stored(2, 2));
    FindOrLoadTexture("b");
    BindTexture(-1, RenderState{});
    EXPECT_FALSE(IsOn(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(IsOn(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(IsOn(GL_TEXTURE_2D));
    EXPECT_EQ(BoundTexture(), -1);

    ResetTextureBinding();
    EXPECT_EQ(BoundTexture(), -2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGlTest, AnimatedFramesFollowTheLoopMode)
{
    // Four frames at rate 1: frame t / 5.
    struct Case {
        int16_t loop;
        int32_t localTime;
        int32_t frame;
    };
    const Case cases[] = {
        {texture_file::kLoopHold, 12, 2},     {texture_file::kLoopHold, 100, 3},
        {texture_file::kLoopPingPong, 15, 3}, {texture_file::kLoopPingPong, 20, 3},
        {texture_file::kLoopPingPong, 35, 0}, {texture_file::kLoopPingPong, 40, 0},
        {texture_file::kLoopPingPong, 45, 1}, {texture_file::kLoopWrap, 20, 0},
        {texture_file::kLoopWrap, 35, 3},     {texture_file::kLoopWrap, -10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loop) + " at " + std::to_string(c.localTime));
        ResetTextures();
        TextureFileData d = Stored(2, 2);
        d.kind = texture_file::kKindAnimated;
        d.blocks.assign(4, d.blocks[0]);
        d.rate = 1;
        d.loopMode = c.loop;
        Put("flame", d);
        auto& t = static_cast<AnimatedTexture&>(GetTexture(FindOrLoadTexture("flame")));
        ASSERT_EQ(t.Kind(), texture_file::kKindAnimated);
        EXPECT_EQ(t.FrameAt(c.localTime), c.frame);
        t.Bind(RenderState{c.localTime, nullptr});
        EXPECT_EQ(static_cast<GLuint>(GetInt(GL_TEXTURE_BINDING_2D)), t.frameNames[static_cast<size_t>(c.frame)]);
    }
}

// The old context took the textures' GL names with it; the rebuild must not
// delete the new context's objects that now carry those numbers.
TEST_F(TextureGlTest, RebuildLeavesOtherObjectsOfTheNewContextAlone)
{
    Put("a", Stored(2, 2));
    const int32_t a = FindOrLoadTexture("a");
    GLuint old = GetTexture(a).glName;
    glDeleteTextures(1, &old); // as if its context were gone
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    // The number the texture held now names another object, as it may in a
    // new context.
    GetTexture(a).glName = other;
    RebuildTextures();
    EXPECT_EQ(glIsTexture(other), GL_TRUE);
    EXPECT_TRUE(GetTexture(a).created);
    EXPECT_NE(GetTexture(a).glName, other);
}

// An entry given to another name keeps its old texture alive (retired): the
// drawing thread may be binding it.
TEST_F(TextureGlTest, ATakenOverEntryIsRetiredNotDeleted)
{
    Put("a", Stored(2, 2));
    const int32_t a = FindOrLoadTexture("a");
    Texture* first = &GetTexture(a);
    EXPECT_EQ(CreateTexture("a", texture_file::kKindMirror), a); // the name finds it, whatever the kind
    EXPECT_EQ(GetTexture(a).Kind(), texture_file::kKindImage);
    EXPECT_EQ(CreateTexture("m", texture_file::kKindMirror), a); // no users: taken over
    EXPECT_EQ(GetTexture(a).Kind(), texture_file::kKindMirror);
    EXPECT_EQ(GetTextureTable().RetiredCount(), 1);
    EXPECT_EQ(first->name, "a");
    AddTextureUser(a);
    EXPECT_EQ(CreateTexture("n", texture_file::kKindMirror), a + 1);
}

// Dynamic cube maps, each worn by a visible object: the shared clock value
// lets only the first in table order render at a clock value; its first
// render defines all six faces at the texture's size; a clock that stands
// still renders nothing new.
TEST_F(TextureGlTest, OneDynamicCubeMapRendersPerClockValue)
{
    TestClock shell;
    SetEngineShell(&shell);
    TextureFileData live;
    live.kind = texture_file::kKindCubeMap;
    live.width = 16;
    live.height = 16;
    live.nearDistance = 0.5f;
    live.farDistance = 50;
    Put("first.tex", live);
    Put("second.tex", live);

    Scene* scene = CreateScene("room");
    SceneObject* camera = scene->AddObject(kObjectTypeCamera, "cam");
    camera->UpdateTransform();
    int32_t textures[2];
    const char* names[2] = {"first.tex", "second.tex"};
    for (int k = 0; k < 2; ++k) {
        const int32_t material = CreateMaterial(names[k]);
        SetMaterialTexture(material, names[k]);
        textures[k] = GetMaterial(material).textureIndex;
        SceneObject* ball = scene->AddObject(kObjectTypeGroup, names[k]);
        ball->SetMaterial(material);
        Place(*ball, Float3{static_cast<float>(2 * k - 1), -5, 0}, 1);
        ASSERT_TRUE(Camera::IsSeenBy(*ball, *camera));
    }
    currentScene = scene;
    scene->time = shell.clock;

    UpdateRenderedTextures(*scene);
    auto& first = static_cast<CubeMapTexture&>(GetTexture(textures[0]));
    auto& second = static_cast<CubeMapTexture&>(GetTexture(textures[1]));
    ASSERT_TRUE(first.created);
    EXPECT_FALSE(second.created);
    glBindTexture(GL_TEXTURE_CUBE_MAP, first.glName);
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face) {
        EXPECT_EQ(LevelInt(face, GL_TEXTURE_WIDTH), 16) << face;
    }
    // The render's camera is gone from every object's sight, and is no
    // longer the scene's active camera: only the scene's own camera stays.
    for (uint32_t i = 0; i < scene->objects.Count(); ++i) {
        auto* object = static_cast<SceneObject*>(scene->objects.At(static_cast<int32_t>(i)));
        for (uint32_t c = 0; c < object->cameras.Count(); ++c) {
            EXPECT_EQ(object->cameras.At(static_cast<int32_t>(c)), camera) << object->GetName();
        }
    }
    EXPECT_EQ(scene->activeCamera, nullptr);
    EXPECT_EQ(CubeMapTexture::lastSharedUpdate, 5);

    // The same clock value again (a paused clock): nothing renders.
    first.Release();
    UpdateRenderedTextures(*scene);
    EXPECT_FALSE(first.created);
    EXPECT_FALSE(second.created);

    // The next one: the first again, with its texture made anew.
    shell.clock = scene->time = 6;
    UpdateRenderedTextures(*scene);
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    currentScene = nullptr;
    ResetScenes();
    SetEngineShell(nullptr);
}

// A mirror renders once per clock value while its object is visible and
// seen; hidden, it lets its texture go, and makes a new one once it is
// shown again.
TEST_F(TextureGlTest, AMirrorRendersWhileSeenAndLetsGoWhenHidden)
{
    TestClock shell;
    SetEngineShell(&shell);
    ResetMeshes();
    // A 4 x 4 flat mirror in y = 0 facing up, with texture coordinates.
    const int32_t mesh = CreateMesh(kMeshTypeFlatMirror, "glass");
    auto& glass = static_cast<FlatMirrorMesh&>(GetMesh(mesh));
    const Float3 corners[4] = {{2, 0, 2}, {-2, 0, 2}, {2, 0, -2}, {-2, 0, -2}};
    for (uint32_t k = 0; k < 4; ++k) {
        glass.geometry.vertices.At(k) = corners[k];
        glass.corners[k] = corners[k];
    }
    const int32_t faces[2][3] = {{0, 2, 1}, {1, 2, 3}};
    for (uint32_t f = 0; f < 2; ++f) {
        for (uint32_t c = 0; c < 3; ++c) {
            glass.geometry.faces.At(f).corners[c].vertex = faces[f][c];
        }
    }
    glass.geometry.channels[0].dimension = 2;
    glass.mirrorNormal = Float3{0, 1, 0};

    Scene* scene = CreateScene("room");
    auto* viewer = static_cast<Camera*>(scene->AddObject(kObjectTypeCamera, "cam"));
    Place(*viewer, Float3{0, 5, 0});
    auto* floor = static_cast<MeshObject*>(scene->AddObject(kObjectTypeMesh, "floor"));
    floor->mesh = mesh;
    ++glass.userCount;
    glass.AttachMirror(floor);
    Place(*floor, Float3{0, 0, 0}, 3);
    scene->UpdateVisibility(viewer);
    ASSERT_GE(floor->cameras.Find(viewer), 0);
    currentScene = scene;
    auto& mirror = static_cast<MirrorTexture&>(GetTexture(FindTexture("floor#flat_mirror")));
    // A script's Descend still pending (nothing added after it): the mirror
    // camera joins the top level all the same, and the flag stays for the
    // script's next object.
    scene->addAsChild = 1;
    SceneObject* cursor = scene->current;

    scene->time = shell.clock = 1;
    UpdateRenderedTextures(*scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(mirror.created);
    ASSERT_NE(mirror.mirrorCamera, nullptr);
    EXPECT_EQ(mirror.mirrorCamera->GetName(), std::string("floor#flat_mirror"));
    EXPECT_EQ(mirror.mirrorCamera->parent, nullptr);
    EXPECT_EQ(viewer->firstChild, nullptr) << "not a child of the root";
    EXPECT_EQ(floor->nextSibling, mirror.mirrorCamera) << "the last of the top level";
    EXPECT_EQ(scene->addAsChild, 1);
    EXPECT_EQ(scene->current, cursor);
    // The copy's size: powers of two that hold the mirror's rectangle, no
    // larger than twice the 64 x 64 picture.
    EXPECT_GE(mirror.width, 2);
    EXPECT_LE(mirror.width, 128);
    EXPECT_EQ(mirror.width & (mirror.width - 1), 0);
    glBindTexture(GL_TEXTURE_2D, mirror.glName);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), mirror.width);
    // The mirror's corners sample inside the copied rectangle; the
    // coordinates are the mirror's own, the mesh keeps its file's.
    ASSERT_EQ(mirror.cornerCoords.size(), 6u);
    EXPECT_EQ(glass.geometry.channels[0].coords2.Count(), 0u);
    for (uint32_t corner = 0; corner < 6; ++corner) {
        const auto& st = mirror.cornerCoords[corner];
        EXPECT_GT(st[0], 0.0f);
        EXPECT_LT(st[0], 1.0f);
        EXPECT_GT(st[1], 0.0f);
        EXPECT_LT(st[1], 1.0f);
    }

    mirror.Release();
    UpdateRenderedTextures(*scene); // the same clock value: nothing new
    EXPECT_FALSE(mirror.created);

    floor->visible = 0;
    scene->time = shell.clock = 2;
    // As if rendered: the hidden mirror lets its texture go.
    mirror.created = true;
    glGenTextures(1, &mirror.glName);
    glBindTexture(GL_TEXTURE_2D, mirror.glName);
    UpdateRenderedTextures(*scene);
    EXPECT_FALSE(mirror.created);

    floor->visible = 1;
    scene->time = shell.clock = 3;
    UpdateRenderedTextures(*scene);
    EXPECT_TRUE(mirror.created);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    currentScene = nullptr;
    ResetScenes();
    ResetMeshes();
    SetEngineShell(nullptr);
}

} // namespace
