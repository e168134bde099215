// The texture file format: its layout pinned by bytes written by hand, a
// table of broken files each refused by the check it names, the edges that
// must still be accepted, and what the writer refuses to store.
#include "kel/materials/texture_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace texture_file;

namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites two bytes in place, low byte first, the order the tables below use. Indexing is
// unchecked, so at + 1 must already lie inside b; a case that also resizes the file has to patch
// only offsets that survive the resize.
void PutU16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The four-byte counterpart of PutU16, with the same precondition on at + 3: 0x1234 at 15 leaves
// 34 12 00 00 in bytes 15 to 18.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// An animated texture, 2 x 1 GL_RGB, two frames, rate 3, ping-pong, with
// mipmaps, written out byte by byte.
const Bytes kAnimated = {
    'K',  'E',  'L', 'C', 'T', 'E', 'X', 0,          // 0: the writer's signature (not read)
    2,    0,                                         // 8: width 2
    1,    0,                                         // 10: height 1
    2,                                               // 12: kind 2, animated
    0,                                               // 13: stored, unused
    1,                                               // 14: mipmap
    0x07, 0x19, 0,   0,                              // 15: pixel format GL_RGB
    0x07, 0x19, 0,   0,                              // 19: internal format GL_RGB
    39,   0,    0,   0,                              // 23: pixel data at 39
    0,    0,    0,   0,                              // 27: no image name
    2,    0,    0,   0,                              // 31: two frames
    3,    0,                                         // 35: rate 3
    1,    0,                                         // 37: loop mode 1, ping-pong
    6,    0,    0,   0,   1,   2,   3,   4,  5,  6,  // 39: frame 0, six bytes
    6,    0,    0,   0,   7,   8,   9,   10, 11, 12, // 49: frame 1
};

// A dynamic cube map: 64 x 64, update interval 5, near 0.5, far 100.
const Bytes kDynamicCube = {
    'K',  'E',  'L',  'C',  'T', 'E',  'X',  0, 64, 0, 64, 0, 3, 0,
    0,    0x07, 0x19, 0,    0,   0x07, 0x19, 0, 0,  0, 0,  0, 0, // 23: no pixel data: rendered at run time
    0,    0,    0,    0,    5,   0,                              // 31: update interval 5
    0x00, 0x00, 0x00, 0x3F,                                      // 33: 0.5f
    0x00, 0x00, 0xC8, 0x42,                                      // 37: 100.0f
};

// An image texture naming its image: "a.png" right after the header.
const Bytes kReference = {
    'K',  'E',  'L', 'C', 'T', 'E', 'X', 0, 100, 0, 60, 0, 1, 0, 0, 0x08, 0x19, 0, 0, // GL_RGBA
    0x08, 0x19, 0,   0,   0,   0,   0,   0, 31,  0, 0,  0,                            // 27: image name at 31
    'a',  '.',  'p', 'n', 'g', 0,
};

// Checks the reader against values decoded by hand first, and only then uses it to feed the
// writer. A round trip alone would also pass if both sides shared the same wrong layout.
TEST(TextureFile, HandWrittenFilesReadAndWriteBackByteForByte)
{
    char fault[kFaultSize] = "";
    TextureFileData a;
    ASSERT_TRUE(ReadTextureFile(kAnimated.data(), kAnimated.size(), &a, fault, sizeof fault)) << fault;
    EXPECT_EQ(a.kind, kKindAnimated);
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 1);
    EXPECT_EQ(a.mipmap, 1);
    EXPECT_EQ(a.pixelFormat, kFormatRgb);
    EXPECT_EQ(a.rate, 3);
    EXPECT_EQ(a.loopMode, kLoopPingPong);
    ASSERT_EQ(a.blocks.size(), 2u);
    // The block holds only the payload: the four-byte count at 49 is consumed by the reader and is
    // not part of the data.
    EXPECT_EQ(a.blocks[1], (Bytes{7, 8, 9, 10, 11, 12}));

    TextureFileData c;
    ASSERT_TRUE(ReadTextureFile(kDynamicCube.data(), kDynamicCube.size(), &c, fault, sizeof fault)) << fault;
    EXPECT_EQ(c.kind, kKindCubeMap);
    // A pixel data offset of 0 gives no blocks at all, which for a cube map is valid rather than a
    // fault.
    EXPECT_TRUE(c.blocks.empty());
    EXPECT_EQ(c.updateInterval, 5);
    // Exact comparison is fine here, since 0.5 and 100 are both representable in a float without
    // rounding.
    EXPECT_EQ(c.nearDistance, 0.5f);
    EXPECT_EQ(c.farDistance, 100.0f);

    TextureFileData r;
    ASSERT_TRUE(ReadTextureFile(kReference.data(), kReference.size(), &r, fault, sizeof fault)) << fault;
    EXPECT_TRUE(r.hasImageName);
    EXPECT_EQ(r.imageName, "a.png");
    EXPECT_EQ(r.pixelFormat, kFormatRgba);

    // Comparing whole files also pins what is not checked field by field above, such as the
    // signature, the offsets and the internal format.
    for (const Bytes* file : {&kAnimated, &kDynamicCube, &kReference}) {
        TextureFileData d;
        ASSERT_TRUE(ReadTextureFile(file->data(), file->size(), &d, fault, sizeof fault));
        Bytes written;
        std::string problem;
        ASSERT_TRUE(WriteTextureFile(d, &written, &problem)) << problem;
        EXPECT_EQ(written, *file);
    }

    TextureFileLayout layout;
    ASSERT_TRUE(CheckTextureFile(kAnimated.data(), kAnimated.size(), &layout, fault, sizeof fault));
    EXPECT_EQ(layout.pixelOffset, 39u);
    EXPECT_EQ(layout.blockCount, 2u);
    TextureBlock block;
    // The argument is the offset of the block's byte count and the result is the offset just after
    // the block: 39 + 4 + 6 = 49, where frame 1's count begins. That lets a caller walk the blocks
    // by feeding each result back in.
    EXPECT_EQ(ReadTextureBlock(kAnimated.data(), layout.pixelOffset, &block), 49u);
    // The block points into the caller's bytes, past the count at 39 to 42, so it is valid only as
    // long as that buffer is.
    EXPECT_EQ(block.data, kAnimated.data() + 43);
    EXPECT_EQ(block.size, 6u);
}

// One row of the table: breakIt edits a copy of base, and fault is a part of the message that the
// failing check must produce.
struct Broken {
    const char* name;
    const Bytes* base;
    std::function<void(Bytes&)> breakIt;
    const char* fault;
};

// Each row starts from a valid file and should trip just the check it names, so an edit must leave
// earlier checks satisfied. The numbers in the messages follow from the layouts above: with three
// frames claimed, the two blocks end at 59, which is also the file size, so the third count has
// nowhere to be. With width 3, a frame needs 3 * 1 * 3 = 9 bytes and has 6.
const Broken kBroken[] = {
    {"too short for the kind", &kAnimated, [](Bytes& b) { b.resize(12); }, "12 bytes, too short to hold its kind"},
    {"kind above 4", &kAnimated, [](Bytes& b) { b[12] = 5; }, "kind 5 is not one of 0 to 4"},
    {"header cut", &kDynamicCube, [](Bytes& b) { b.resize(40); }, "shorter than the 41-byte header of kind 3"},
    {"loop mode 3", &kAnimated, [](Bytes& b) { PutU16(b, 37, 3); }, "loop mode 3 is not"},
    {"negative loop mode", &kAnimated, [](Bytes& b) { PutU16(b, 37, 0xFFFF); }, "loop mode -1 is not"},
    {"no frames", &kAnimated, [](Bytes& b) { PutU32(b, 31, 0); }, "an animated texture with no frames"},
    {"animated without pixel data", &kAnimated, [](Bytes& b) { PutU32(b, 23, 0); }, "2 frames without pixel data"},
    {"more frames than blocks", &kAnimated, [](Bytes& b) { PutU32(b, 31, 3); },
     "frame 2 of 3: its byte count at offset 59 lies past the end (59 bytes)"},
    {"block runs past the end", &kAnimated, [](Bytes& b) { PutU32(b, 49, 7); },
     "frame 1 of 2: 7 bytes at offset 53 run past the end (59 bytes)"},
    {"block too small", &kAnimated, [](Bytes& b) { PutU16(b, 8, 3); },
     "frame 0 of 2 holds 6 bytes; 3 x 1 GL_RGB needs 9"},
    {"pixel data past the end", &kAnimated, [](Bytes& b) { PutU32(b, 23, 0xFFFFFFF0u); },
     "frame 0 of 2: its byte count at offset 4294967280 lies past the end"},
    {"unknown pixel format", &kAnimated, [](Bytes& b) { PutU32(b, 15, 0x1234); }, "pixel format 0x1234 is not one"},
    {"zero width with pixels", &kAnimated, [](Bytes& b) { PutU16(b, 8, 0); },
     "0 x 1 texture; it must be at least 1 x 1"},
    {"image name past the end", &kReference, [](Bytes& b) { PutU32(b, 27, 37); },
     "image name offset 37 does not lie inside its 37 bytes"},
    {"image name without end", &kReference, [](Bytes& b) { b.pop_back(); },
     "image name at offset 31 has no end inside its 36 bytes"},
    {"empty image name", &kReference, [](Bytes& b) { b[31] = 0; }, "the image name at offset 31 is empty"},
    {"cube map with five faces", &kDynamicCube,
     [](Bytes& b) {
         // Places pixel data straight after the 41-byte header and shrinks the faces to 1 x 1,
         // three bytes each. Every face then takes 4 + 3 = 7 bytes, so five end at 41 + 35 = 76,
         // where the count of the sixth, -Z, is looked for.
         PutU32(b, 23, 41);
         PutU16(b, 8, 1);
         PutU16(b, 10, 1);
         for (int face = 0; face < 5; ++face) {
             b.insert(b.end(), {3, 0, 0, 0, 9, 9, 9});
         }
     },
     "face -Z: its byte count at offset 76"},
    {"DXT1 block of the wrong size", &kReference,
     [](Bytes& b) {
         // Drops the name so that the pixel block can start right after the 31-byte header.
         b.resize(31);
         PutU16(b, 8, 4);
         PutU16(b, 10, 4);
         PutU32(b, 15, kFormatRgbDxt1);
         PutU32(b, 23, 31);
         // A 4 x 4 DXT1 image is a single 8-byte block, so 16 is too much, not too little. A
         // compressed block must match its size, while an uncompressed one may be larger than the
         // image, as the edges test below shows.
         b.insert(b.end(), {16, 0, 0, 0});
         // Supplies the 16 bytes the count promises; without them the check for running past the
         // end would refuse the file first.
         b.resize(b.size() + 16);
     },
     "the pixel block holds 16 bytes; 4 x 4 GL_COMPRESSED_RGB_S3TC_DXT1_EXT needs 8"},
};

// Adds nothing to the fixture; it exists so that each row of kBroken runs and is reported as a
// test of its own.
class BrokenTextureFile : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenTextureFile, IsRefusedByTheCheckItNames)
{
    const Broken& c = GetParam();
    // Edits a copy, because the base files are shared by many rows.
    Bytes bytes = *c.base;
    c.breakIt(bytes);
    char fault[kFaultSize] = "";
    TextureFileLayout layout;
    EXPECT_FALSE(CheckTextureFile(bytes.data(), bytes.size(), &layout, fault, sizeof fault));
    // Looks for a part of the message, so wording around it may change without touching the table.
    // Finding it shows that the intended check refused the file, not some other one.
    EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << fault;
    TextureFileData data;
    // The full reader must refuse the same bytes; only its result is checked here, not its
    // message.
    EXPECT_FALSE(ReadTextureFile(bytes.data(), bytes.size(), &data, fault, sizeof fault));
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so "loop mode 3" becomes "loop_mode_3". Two rows must not differ only in punctuation.
INSTANTIATE_TEST_SUITE_P(Table, BrokenTextureFile, ::testing::ValuesIn(kBroken), [](const auto& param) {
    std::string name = param.param.name;
    for (char& ch : name) {
        // The cast matters because std::isalnum is undefined for negative values other than EOF,
        // which a plain char can hold.
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

// The counterpart of the broken table: files that sit just on the valid side of a check, so that
// tightening a comparison by one shows up here.
TEST(TextureFile, TheEdgesAreAccepted)
{
    const struct {
        const char* name;
        const Bytes* base;
        std::function<void(Bytes&)> change;
    } edges[] = {
        {"last block ends at the last byte", &kAnimated, [](Bytes&) {}},
        {"a block larger than the image", &kAnimated, [](Bytes& b) { PutU16(b, 8, 1); }},
        {"image name ends at the last byte", &kReference, [](Bytes&) {}},
        {"an image texture with neither pixels nor name", &kReference, [](Bytes& b) { PutU32(b, 27, 0); }},
        {"kind 0 of 13 bytes", &kAnimated,
         [](Bytes& b) {
             // Thirteen bytes end exactly with the kind byte at 12, one more than the 12-byte file
             // refused above. The kind has to change as well, since kind 2 would need a 39-byte
             // header.
             b.resize(13);
             b[12] = 0;
         }},
        {"kind 4 of 13 bytes", &kAnimated,
         [](Bytes& b) {
             b.resize(13);
             b[12] = 4;
         }},
        {"loop modes 0 and 2", &kAnimated, [](Bytes& b) { PutU16(b, 37, 2); }},
        {"a cube map of six 1 x 1 faces", &kDynamicCube,
         [](Bytes& b) {
             PutU32(b, 23, 41);
             PutU16(b, 8, 1);
             PutU16(b, 10, 1);
             // Six faces of 7 bytes end at 41 + 42 = 83, the last byte of the file; one face fewer
             // is a row in kBroken.
             for (int face = 0; face < 6; ++face) {
                 b.insert(b.end(), {3, 0, 0, 0, 9, 9, 9});
             }
         }},
        {"DXT5 at 6 x 5: four blocks of 16 bytes", &kReference,
         [](Bytes& b) {
             b.resize(31);
             PutU16(b, 8, 6);
             PutU16(b, 10, 5);
             PutU32(b, 15, kFormatRgbaDxt5);
             PutU32(b, 23, 31);
             // Sizes round up to whole 4 x 4 blocks: 6 x 5 takes 2 across and 2 down, and 4 * 16 =
             // 64 bytes.
             b.insert(b.end(), {64, 0, 0, 0});
             b.resize(b.size() + 64);
         }},
    };
    for (const auto& e : edges) {
        Bytes bytes = *e.base;
        e.change(bytes);
        char fault[kFaultSize] = "";
        TextureFileLayout layout;
        EXPECT_TRUE(CheckTextureFile(bytes.data(), bytes.size(), &layout, fault, sizeof fault))
            << e.name << ": " << fault;
    }
}

TEST(TextureFile, TheWriterRefusesWhatCannotBeStored)
{
    // Builds a valid 1 x 1 image that each case then spoils. Kind and pixel format keep their
    // defaults, which the cases rely on: kind 1, and a format for which three bytes are enough.
    auto image = [] {
        TextureFileData d;
        d.width = 1;
        d.height = 1;
        d.blocks = {Bytes{1, 2, 3}};
        return d;
    };
    const struct {
        const char* name;
        std::function<void(TextureFileData&)> change;
        const char* fault;
    } cases[] = {
        {"two blocks for one image", [](TextureFileData& d) { d.blocks.push_back(d.blocks[0]); },
         "kind 1 cannot hold 2 pixel blocks"},
        {"three cube faces",
         [](TextureFileData& d) {
             d.kind = kKindCubeMap;
             d.blocks.resize(3, d.blocks[0]);
         },
         "kind 3 cannot hold 3 pixel blocks"},
        {"a name beside pixels",
         [](TextureFileData& d) {
             d.hasImageName = true;
             d.imageName = "x.png";
         },
         "only an image texture without pixel data names an image"},
        {"an empty name",
         [](TextureFileData& d) {
             // Removes the pixels so that the rule against a name beside pixels does not answer
             // first. The name stays empty while the flag claims there is one.
             d.blocks.clear();
             d.hasImageName = true;
         },
         "the image name is empty"},
        {"a name with a NUL",
         [](TextureFileData& d) {
             d.blocks.clear();
             d.hasImageName = true;
             // The explicit length keeps the NUL inside the string; built from the literal alone
             // it would stop at "a", a name that can be stored.
             d.imageName = std::string("a\0b", 3);
         },
         "the image name holds a NUL byte"},
        {"a block too small", [](TextureFileData& d) { d.pixelFormat = kFormatRgba; },
         "the pixel block holds 3 bytes; 1 x 1 GL_RGBA needs 4"},
        {"an animation of no frames",
         [](TextureFileData& d) {
             d.kind = kKindAnimated;
             d.blocks.clear();
         },
         "an animated texture with no frames"},
        {"kind 7", [](TextureFileData& d) { d.kind = 7; }, "kind 7 is not one of 0 to 4"},
    };
    Bytes out;
    std::string fault;
    // The unspoiled image must be writable, or the refusals below would prove nothing about the
    // changes.
    ASSERT_TRUE(WriteTextureFile(image(), &out, &fault)) << fault;
    for (const auto& c : cases) {
        TextureFileData d = image();
        c.change(d);
        // Clears the previous case's message so that it cannot satisfy the search below.
        fault.clear();
        EXPECT_FALSE(WriteTextureFile(d, &out, &fault)) << c.name;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
}

TEST(TextureFile, FormatTables)
{
    EXPECT_EQ(PixelBytes(kFormatRgb), 3u);
    EXPECT_EQ(PixelBytes(kFormatRgba), 4u);
    // Zero marks a format with no whole number of bytes per pixel; its size has to come from 4 x 4
    // blocks instead.
    EXPECT_EQ(PixelBytes(kFormatRgbaDxt5), 0u);
    EXPECT_TRUE(IsCompressed(kFormatRgbDxt1));
    EXPECT_TRUE(IsCompressed(kFormatCompressedRgba));
    EXPECT_FALSE(IsCompressed(kFormatRgba));
    // The sizes agree with the files above: 31 bytes common to these kinds, then 4 + 2 + 2 for an
    // animation and 2 + 4 + 4 for a cube map.
    EXPECT_EQ(HeaderSize(kKindImage), 31u);
    EXPECT_EQ(HeaderSize(kKindAnimated), 39u);
    EXPECT_EQ(HeaderSize(kKindCubeMap), 41u);
    EXPECT_EQ(HeaderSize(5), 0u);
    EXPECT_STREQ(FormatName(0x83F3), "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT");
    // An unknown format yields a null pointer, so a caller must test the result before printing
    // it.
    EXPECT_EQ(FormatName(0), nullptr);
}

} // namespace
