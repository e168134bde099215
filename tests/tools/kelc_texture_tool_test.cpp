// `kelc texture` and the texture dump as a user runs them, on images made
// by libpng and libjpeg; the files read back through the engine's texture
// file reader, and S3TC blocks decoded by libsquish.
#include "image_fixtures.h"
#include "kel/materials/texture_file.h"
#include "temp_dir.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <squish.h>

#include <filesystem>

using namespace texture_file;

namespace {

// Returns count copies of the pixel end to end, with no padding between rows; a count of 0 gives
// an empty vector.
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& pixel, uint32_t count)
{
    std::vector<uint8_t> rows;
    for (uint32_t i = 0; i < count; ++i) {
        rows.insert(rows.end(), pixel.begin(), pixel.end());
    }
    return rows;
}

// The length of the pixel picks the colour type: 4 values make an RGBA image and any other length
// is labelled RGB, so callers must pass 3 or 4.
Bytes MakePngOf(const std::vector<uint8_t>& pixel, uint32_t w = 4, uint32_t h = 4)
{
    PngFixture s;
    s.width = w;
    s.height = h;
    s.colorType = pixel.size() == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    s.rows = Repeat(pixel, w * h);
    return MakePng(s);
}

// Fixture for tests that leave the working directory alone and name files by their full place in
// dir_. A test makes images with Solid or dir_.Write, runs kelc on them, then checks the result
// with Load or with the tool's own dump.
class KelcTextureTool : public ::testing::Test {
protected:
    ToolRun Kelc(const std::string& arguments) { return RunTool(dir_, BuiltTool("kelc"), arguments); }
    // Quoted for use inside a command line. Reading or writing a file from the test needs the
    // unquoted dir_.Path instead, and so do expected messages.
    std::string Path(const std::string& name) const { return Quote(dir_.Path(name)); }

    // An image of one colour, as a PNG (bytes per pixel 3 or 4) or a JPEG.
    std::string Solid(const std::string& name, uint32_t w, uint32_t h, const std::vector<uint8_t>& pixel)
    {
        // The ending decides the encoder, and anything but a lower-case .jpg becomes a PNG. JPEG
        // holds no alpha, so a .jpg needs a pixel of 3 values.
        return dir_.Write(name,
                          name.ends_with(".jpg") ? MakeJpeg(w, h, Repeat(pixel, w * h), 100) : MakePngOf(pixel, w, h));
    }

    // Reads a file back through the engine's reader. ASSERT macros cannot be used in a function
    // that returns a value, so a bad file is recorded as a failure with the reader's fault text
    // and the test carries on with whatever t holds.
    TextureFileData Load(const std::string& name)
    {
        const Bytes bytes = GetFile(dir_.Path(name));
        TextureFileData t;
        char fault[kFaultSize] = "";
        EXPECT_TRUE(ReadTextureFile(bytes.data(), bytes.size(), &t, fault, sizeof fault)) << name << ": " << fault;
        return t;
    }

    TempDir dir_;
};

// A 100 x 60 gradient whose every pixel differs.
PngFixture Gradient()
{
    PngFixture s;
    s.width = 100;
    s.height = 60;
    for (uint32_t y = 0; y < 60; ++y) {
        // The largest values are 99 * 2 = 198 and 59 * 4 = 236. Both fit in a byte without
        // wrapping, which is what keeps the pixels distinct and makes a swapped or shifted row
        // show up.
        for (uint32_t x = 0; x < 100; ++x) {
            s.rows.insert(s.rows.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 4), 77});
        }
    }
    return s;
}

TEST_F(KelcTextureTool, StoredImagesKeepTheirPixelsAndFormat)
{
    dir_.Write("wood.png", MakePng(Gradient()));
    ASSERT_EQ(Kelc("texture " + Path("wood.png") + " -o " + Path("wood.tex")).status, 0);
    const TextureFileData wood = Load("wood.tex");
    EXPECT_EQ(wood.kind, kKindImage);
    EXPECT_EQ(wood.width, 100);
    EXPECT_EQ(wood.height, 60);
    EXPECT_EQ(wood.pixelFormat, kFormatRgb);
    EXPECT_EQ(wood.internalFormat, kFormatRgb);
    EXPECT_EQ(wood.mipmap, 0);
    // Stops the test here if there is no block, since the next line indexes it.
    ASSERT_EQ(wood.blocks.size(), 1u);
    EXPECT_EQ(wood.blocks[0], Gradient().rows); // rows top first, as libpng wrote them

    Solid("glass.png", 4, 2, {10, 20, 30, 128});
    ASSERT_EQ(Kelc("texture " + Path("glass.png") + " --mipmap -o " + Path("glass.tex")).status, 0);
    const TextureFileData glass = Load("glass.tex");
    EXPECT_EQ(glass.pixelFormat, kFormatRgba);
    EXPECT_EQ(glass.mipmap, 1);
    // 4 x 2 pixels of 4 bytes, 32 in all. Byte 3 is the alpha of the first pixel.
    EXPECT_EQ(glass.blocks[0].size(), 4u * 2 * 4);
    EXPECT_EQ(glass.blocks[0][3], 128);

    Solid("stone.jpg", 8, 8, {200, 100, 50});
    ASSERT_EQ(Kelc("texture " + Path("stone.jpg") + " -o " + Path("stone.tex")).status, 0);
    const TextureFileData stone = Load("stone.tex");
    EXPECT_EQ(stone.pixelFormat, kFormatRgb);
    ASSERT_EQ(stone.blocks[0].size(), 8u * 8 * 3);
    // JPEG is lossy, so the red value may be off by a little; the PNG cases above compare exactly.
    EXPECT_NEAR(stone.blocks[0][0], 200, 3);
}

TEST_F(KelcTextureTool, AReferenceStoresTheNameAndTheImagesFormat)
{
    Solid("leaf.png", 6, 3, {0, 255, 0, 200});
    // The single quotes keep the shell from eating the backslash. The name is stored as given,
    // while size and format still come from decoding leaf.png during this run.
    ASSERT_EQ(Kelc("texture " + Path("leaf.png") + " --reference '.\\leaf.png' -o " + Path("leaf.tex")).status, 0);
    const TextureFileData leaf = Load("leaf.tex");
    // A reference holds no pixels, so the engine depends on the named image being there and of the
    // recorded format; the rest of this test changes that image under an unchanged leaf.tex.
    EXPECT_TRUE(leaf.blocks.empty());
    EXPECT_TRUE(leaf.hasImageName);
    EXPECT_EQ(leaf.imageName, ".\\leaf.png");
    EXPECT_EQ(leaf.pixelFormat, kFormatRgba);
    EXPECT_EQ(leaf.width, 6);

    // The dump finds the image beside the file and checks its format.
    ToolRun dump = Kelc("dump " + Path("leaf.tex"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The stored .\leaf.png must be found as leaf.png in the directory of leaf.tex, so the dump
    // has to treat the backslash as a separator. In the printed name the backslash is doubled.
    EXPECT_NE(dump.out.find("image \".\\\\leaf.png\"\n# the image decodes to 6 x 3, 4 bytes per pixel\n"),
              std::string::npos)
        << dump.out;
    // The image is replaced by one without alpha: the file no longer matches,
    // and the dump says how the engine reads it all the same.
    Solid("leaf.png", 6, 3, {0, 255, 0});
    dump = Kelc("dump " + Path("leaf.tex"));
    EXPECT_NE(dump.out.find(
                  "3 bytes per pixel; the file says GL_RGBA (4): the engine uploads it as GL_RGB, as it decodes\n"),
              std::string::npos)
        << dump.out;
    // With the image gone the dump still prints its output and adds a note that the check was
    // skipped.
    std::filesystem::remove(dir_.Path("leaf.png"));
    dump = Kelc("dump " + Path("leaf.tex"));
    EXPECT_NE(dump.out.find("# the image is not at " + dir_.Path("leaf.png") +
                            "; its bytes per pixel were not checked"),
              std::string::npos)
        << dump.out;
}

// Stored pixels of RGBA under a file that says GL_RGB: the block is large
// enough, so the file loads, but the upload would read the pixels askew.
TEST_F(KelcTextureTool, TheDumpPointsOutBlocksOfAnotherPixelSize)
{
    Solid("glass.png", 3, 2, {9, 9, 9, 9});
    ASSERT_EQ(Kelc("texture " + Path("glass.png") + " -o " + Path("glass.tex")).status, 0);
    Bytes bytes = GetFile(dir_.Path("glass.tex"));
    // Guards the patch below: it fails here if the format no longer stands at this offset with its
    // low byte first. GL_RGB and GL_RGBA differ only in that low byte, so changing one byte turns
    // one into the other.
    ASSERT_EQ(bytes[kPixelFormatOffset], kFormatRgba & 0xFF);
    bytes[kPixelFormatOffset] = kFormatRgb & 0xFF;
    dir_.Write("askew.tex", bytes);
    const ToolRun dump = Kelc("dump " + Path("askew.tex"));
    // The mismatch is a remark in the dump, not an error, so the status stays 0. Only the pixel
    // format was patched, which is why the internal format still reads GL_RGBA. The block has 3 *
    // 2 * 4 = 24 bytes where GL_RGB would take 18.
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("pixel-format GL_RGB\ninternal-format GL_RGBA\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("pixels 24 bytes  # holds 4 bytes per pixel; GL_RGB takes 3\n"), std::string::npos)
        << dump.out;
    // The unpatched file is the counter-check: its line ends right after the byte count, with no
    // remark.
    const ToolRun sound = Kelc("dump " + Path("glass.tex"));
    EXPECT_NE(sound.out.find("pixels 24 bytes\n"), std::string::npos) << sound.out;
}

TEST_F(KelcTextureTool, FramesKeepTheirOrderRateAndLoopMode)
{
    Solid("a.png", 2, 2, {1, 1, 1});
    Solid("b.png", 2, 2, {2, 2, 2});
    Solid("c.png", 2, 2, {3, 3, 3});
    // The nullptr row leaves --loop out and expects the default, wrap. It stands last because
    // anim.tex is overwritten on each pass and the dump after the loop reads what that row wrote.
    const struct {
        const char* loop;
        int16_t mode;
    } loops[] = {{"hold", kLoopHold}, {"pingpong", kLoopPingPong}, {"wrap", kLoopWrap}, {nullptr, kLoopWrap}};
    for (const auto& l : loops) {
        const std::string loop = l.loop ? std::string(" --loop ") + l.loop : "";
        // The frames are given as c, a, b, so that a tool sorting them by name would store 1, 2, 3
        // instead of the expected 3, 1, 2.
        const ToolRun run = Kelc("texture --frames " + Path("c.png") + " " + Path("a.png") + " " + Path("b.png") +
                                 " --rate 7" + loop + " -o " + Path("anim.tex"));
        ASSERT_EQ(run.status, 0) << run.err;
        const TextureFileData anim = Load("anim.tex");
        EXPECT_EQ(anim.kind, kKindAnimated);
        EXPECT_EQ(anim.rate, 7);
        EXPECT_EQ(anim.loopMode, l.mode) << (l.loop ? l.loop : "default");
        ASSERT_EQ(anim.blocks.size(), 3u);
        EXPECT_EQ(anim.blocks[0][0], 3);
        EXPECT_EQ(anim.blocks[1][0], 1);
        EXPECT_EQ(anim.blocks[2][0], 2);
    }
    // Frame 0 has 2 * 2 pixels of 3 bytes, hence 12 bytes.
    const ToolRun dump = Kelc("dump " + Path("anim.tex"));
    EXPECT_NE(dump.out.find("frames 3\nrate 7\nloop wrap\nframe 0 12 bytes\n"), std::string::npos) << dump.out;
}

TEST_F(KelcTextureTool, CubeMapsFromSixFacesOrRenderedAtRunTime)
{
    std::string faces;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "face" + std::to_string(i) + ".png";
        // Each face gets its own red value, 0, 40 and so on up to 200, so a face stored out of
        // order is seen from its first byte. The largest value still fits in a byte.
        Solid(name, 4, 4, {static_cast<uint8_t>(40 * i), 0, 0});
        faces += " " + Path(name);
    }
    ASSERT_EQ(Kelc("texture --cube" + faces + " --mipmap -o " + Path("sky.tex")).status, 0);
    const TextureFileData sky = Load("sky.tex");
    EXPECT_EQ(sky.kind, kKindCubeMap);
    ASSERT_EQ(sky.blocks.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sky.blocks[i][0], 40 * i) << "face " << i << " in the order +X -X +Y -Y +Z -Z";
    }

    // A dynamic map takes no input images: the one --size gives both width and height, and the
    // file carries only settings, so the block list is empty.
    ASSERT_EQ(Kelc("texture --dynamic --near 0.25 --far 300 --size 128 --interval 4 -o " + Path("env.tex")).status, 0);
    const TextureFileData env = Load("env.tex");
    EXPECT_EQ(env.kind, kKindCubeMap);
    EXPECT_TRUE(env.blocks.empty());
    EXPECT_EQ(env.width, 128);
    EXPECT_EQ(env.height, 128);
    EXPECT_EQ(env.nearDistance, 0.25f);
    EXPECT_EQ(env.farDistance, 300.0f);
    EXPECT_EQ(env.updateInterval, 4);
    const ToolRun dump = Kelc("dump " + Path("env.tex"));
    EXPECT_NE(dump.out.find("dynamic\nnear 0.25\nfar 300\nupdate-interval 4\n"), std::string::npos) << dump.out;
}

TEST_F(KelcTextureTool, S3tcBlocksDecodeToTheImage)
{
    // 6 x 5 is not a multiple of 4 either way, so this image also tests the partly filled blocks
    // at the right and bottom edges.
    Solid("red.png", 6, 5, {250, 10, 10});
    Solid("half.png", 8, 4, {10, 250, 10, 100});
    // S3TC stores blocks of 4 x 4 pixels, 8 bytes each for DXT1 and 16 for DXT5. 6 x 5 needs 2 * 2
    // = 4 blocks and 8 x 4 needs 2 * 1 = 2. DXT5 gives an RGBA format even for an image without
    // alpha, while DXT1 has an RGB and an RGBA variant, chosen by the image.
    const struct {
        const char* image;
        const char* option;
        uint32_t format;
        size_t bytes;
        int flags;
        uint8_t rgba[4];
    } cases[] = {
        {"red.png", "--dxt1", kFormatRgbDxt1, 4 * 8, squish::kDxt1, {250, 10, 10, 255}},
        {"red.png", "--dxt5", kFormatRgbaDxt5, 4 * 16, squish::kDxt5, {250, 10, 10, 255}},
        {"half.png", "--dxt5", kFormatRgbaDxt5, 2 * 16, squish::kDxt5, {10, 250, 10, 100}},
        // DXT1 keeps one bit of alpha: 100 is below half, so transparent.
        {"half.png", "--dxt1", kFormatRgbaDxt1, 2 * 8, squish::kDxt1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ToolRun run = Kelc(std::string("texture ") + Path(c.image) + " " + c.option + " -o " + Path("out.tex"));
        ASSERT_EQ(run.status, 0) << run.err;
        const TextureFileData t = Load("out.tex");
        EXPECT_EQ(t.pixelFormat, c.format) << c.image << " " << c.option;
        EXPECT_EQ(t.internalFormat, c.format);
        ASSERT_EQ(t.blocks[0].size(), c.bytes) << c.image << " " << c.option;
        // Room for the real image size at 4 bytes per pixel. The decoder leaves out the padding
        // pixels of edge blocks, so rounding up to whole blocks is not needed.
        std::vector<uint8_t> rgba(size_t{t.width} * t.height * 4);
        squish::DecompressImage(rgba.data(), t.width, t.height, t.blocks[0].data(), c.flags);
        // Only the first pixel is compared, as each image has a single colour. The tolerance of 8
        // allows for block colours being kept at 5 or 6 bits per channel.
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(rgba[ch], c.rgba[ch], 8) << c.image << " " << c.option << " channel " << ch;
        }
    }
}

TEST_F(KelcTextureTool, ErrorsNameTheFileAndLeaveNoOutput)
{
    Solid("a.png", 4, 4, {1, 2, 3});
    Solid("wide.png", 8, 4, {1, 2, 3});
    Solid("alpha.png", 4, 4, {1, 2, 3, 4});
    dir_.Write("text.png", TextBytes("not an image"));
    const std::string a = Path("a.png"), out = " -o " + Path("out.tex");
    // Status 2 marks a wrong command line, status 1 a fault in the files it names. The wide images
    // match one another, so the cube case can fail only on not being square. The last case names
    // its own input as the output.
    const struct {
        std::string arguments;
        int status;
        std::string error;
    } cases[] = {
        {a + out + " --dxt1 --dxt5", 2, "--dxt1 and --dxt5 together"},
        {a, 2, "no output file (-o OUT)"},
        {"--frames" + out, 2, "--frames needs at least one image"},
        {"--frames " + a + out, 2, "--frames needs --rate R (a new frame every 5 / R ticks)"},
        {"--frames " + a + " --rate 0" + out, 2, "--rate needs a whole number from 1 to 32767"},
        {"--frames " + a + " --rate 1 --loop bounce" + out, 2, "--loop takes hold, pingpong or wrap"},
        {"--cube " + a + " " + a + out, 2, "--cube needs six images: +X -X +Y -Y +Z -Z"},
        {"--dynamic --near 1" + out, 2, "--dynamic needs --near N and --far F"},
        {"--dynamic --near 2 --far 1" + out, 2, "--near must be above 0 and --far above --near"},
        {"--dynamic --near 1 --far 9 --size 100" + out, 2, "--size needs a power of two from 1 to 4096"},
        {a + " --reference n --dxt5" + out, 2,
         "--dxt1 and --dxt5 compress stored pixels; a texture with --reference or --dynamic stores none"},
        {a + " " + a + out, 2, "more than one input image"},
        {a + " --near 1" + out, 2, "--near, --far, --size and --interval are for --dynamic"},
        {"--frames " + a + " " + Path("alpha.png") + " --rate 1" + out, 1,
         dir_.Path("alpha.png") + ": 4 x 4, 4 bytes per pixel; " + dir_.Path("a.png") +
             " is 4 x 4, 3 bytes per pixel (every frame must match)"},
        {"--cube " + Path("wide.png") + " " + Path("wide.png") + " " + Path("wide.png") + " " + Path("wide.png") + " " +
             Path("wide.png") + " " + Path("wide.png") + out,
         1, dir_.Path("wide.png") + ": 8 x 4, 3 bytes per pixel; cube faces must be square"},
        {Path("text.png") + out, 1, dir_.Path("text.png") + ": not a PNG or JPEG image"},
        {Path("missing.png") + out, 1, "cannot read \"" + dir_.Path("missing.png") + "\": No such file or directory"},
        {a + " -o " + a, 1,
         "refusing to write \"" + dir_.Path("a.png") + "\": it is the input \"" + dir_.Path("a.png") + "\""},
    };
    for (const auto& c : cases) {
        const ToolRun run = Kelc("texture " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // Only the first line is compared, because wrong command lines can be followed by the
        // usage text. If there is no newline, find returns npos and substr takes the whole text.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kelc: " + c.error) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(dir_.Path("out.tex"))) << c.arguments;
    }
    EXPECT_EQ(GetFile(dir_.Path("a.png")), MakePngOf({1, 2, 3})); // the input refused as output is untouched

    // A broken texture file in the dump names the file and the fault.
    ASSERT_EQ(Kelc("texture " + a + out).status, 0);
    Bytes broken = GetFile(dir_.Path("out.tex"));
    // Byte 12 belongs to the kind field, as the expected message shows. Only this byte changes, so
    // the kind is the one fault the reader can report.
    broken[12] = 9;
    dir_.Write("bad.tex", broken);
    const ToolRun dump = Kelc("dump " + Path("bad.tex"));
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(dump.err, "kelc: bad texture file \"" + dir_.Path("bad.tex") + "\": kind 9 is not one of 0 to 4\n");
}

} // namespace
