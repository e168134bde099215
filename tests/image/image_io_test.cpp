// The image readers on small files made by libpng and libjpeg themselves,
// the format registry's choice by signature, the size caps, and the writers
// checked by decoding their output with the libraries.
#include "image/image.h"
#include "image_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Pixels = std::vector<uint8_t>;

// The defaults describe a failure: opened stays false when no reader took the bytes, and a reader
// that opened but could not decode leaves consumed at 0, the sizes at 0 and pixels empty. The
// tests tell the two stages apart by these fields.
struct Decoded {
    bool opened = false;
    uint32_t consumed = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    Pixels pixels;
    std::string format;
};

// The texture path's calls, in its order.
Decoded Decode(const Bytes& bytes)
{
    Decoded d;
    // The 1 says that the first argument is a block of memory of the given size;
    // ReadsAndWritesFiles passes 0 there, with a path and no size.
    ImageIOPtr codec(OpenImageReader(bytes.data(), 1, static_cast<uint32_t>(bytes.size())));
    if (!codec) {
        return d;
    }
    d.opened = true;
    d.format = codec->imageFormat->GetName();
    EXPECT_EQ(codec->Reset(0), 1);
    d.consumed = codec->Read();
    const ImageData& image = *codec->GetImage();
    // Read returns the number of bytes it used, with 0 for failure, so the picture fields are
    // taken over on success alone.
    if (d.consumed > 0) {
        d.width = image.width;
        d.height = image.height;
        d.bytesPerPixel = image.format.bytesPerPixel;
        // The pixels are copied because the image is reached through the codec, which is destroyed
        // when this function returns.
        d.pixels.assign(image.pixels, image.pixels + ImagePixelBytes(image));
    }
    return d;
}

// The rows are given as PNG stores them, packed and in file byte order: a 16-bit sample is two
// bytes, high byte first, and one-bit pixels fill a byte from its top bit. Palette, transparency
// and interlacing are left for the caller to set on the result.
PngFixture Png(uint32_t w, uint32_t h, int type, int depth, Pixels rows)
{
    PngFixture s;
    s.width = w;
    s.height = h;
    s.colorType = type;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    return s;
}

// 3 x 2, first row red, green, blue; second row white, grey, black.
const Pixels kRgb3x2 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 0, 0, 0};

// The value keep must not exceed the size, since resize would then append zero bytes instead of
// cutting.
Bytes CutOff(Bytes bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// The file comes from a function, so it is encoded inside the running test and not while the table
// is being initialised. The expected bytes are in the reader's output layout, not the file's: a
// one-bit grey pixel, for example, is listed as three bytes.
struct ReadCase {
    const char* name;
    std::function<Bytes()> make;
    const char* format;
    int32_t width, height, bytesPerPixel;
    Pixels expected;
    int tolerance; // per channel; 0 for lossless files
};

// This must stay above kReadCases, which copies its rows during static initialisation; objects in
// one source file are initialised in order of definition. Width 5 reaches pass 2, which starts at
// column 4, and height 3 reaches pass 5, which starts at row 2. Pass 3 starts at row 4 and so is
// empty here.
const PngFixture kInterlaced = [] {
    // 5 x 3 so that every Adam7 pass that exists has pixels.
    Pixels rows;
    for (int i = 0; i < 15; ++i) {
        // No two pixels are alike, so one put in the wrong place by the interlacing shows up:
        // pixel 0 is (0, 200, 0) and pixel 14 is (140, 186, 14).
        rows.insert(rows.end(), {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(200 - i), static_cast<uint8_t>(i)});
    }
    PngFixture s = Png(5, 3, PNG_COLOR_TYPE_RGB, 8, rows);
    s.interlaced = true;
    return s;
}();

// JPEG rows carry a tolerance because even quality 100 rounds in the colour conversion and the
// transform; PNG rows must match exactly.
const ReadCase kReadCases[] = {
    {"jpeg_3x2", [] { return MakeJpeg(3, 2, kRgb3x2, 100); }, "jpeg", 3, 2, 3, kRgb3x2, 6},
    {"jpeg_grey_becomes_rgb",
     [] {
         // One sample per pixel goes in, and the reader repeats it over three channels: 200
         // becomes 200, 200, 200.
         return MakeJpeg(2, 1, {0, 200}, 100, 1);
     },
     "jpeg",
     2,
     1,
     3,
     {0, 0, 0, 200, 200, 200},
     3},
    {"png_rgba_2x2",
     [] {
         return MakePng(
             Png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
     },
     "png",
     2,
     2,
     4,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     0},
    {"png_rgb_gives_three_bytes", [] { return MakePng(Png(3, 2, PNG_COLOR_TYPE_RGB, 8, kRgb3x2)); }, "png", 3, 2, 3,
     kRgb3x2, 0},
    {"png_grey_alpha",
     [] {
         // Grey is repeated and alpha kept, so the pair 10, 20 becomes 10, 10, 10, 20.
         return MakePng(Png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 250, 128}));
     },
     "png",
     2,
     1,
     4,
     {10, 10, 10, 20, 250, 250, 250, 128},
     0},
    {"png_grey_without_alpha",
     [] {
         return MakePng(Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 99}));
     },
     "png",
     2,
     1,
     3,
     {7, 7, 7, 99, 99, 99},
     0},
    // 1-bit grey 0b10: white then black.
    {"png_grey_one_bit",
     [] { return MakePng(Png(2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80})); },
     "png",
     2,
     1,
     3,
     {255, 255, 255, 0, 0, 0},
     0},
    // 16-bit samples keep their high byte.
    {"png_16_bit",
     [] {
         // The last sample tells dropping the low byte from rescaling: 0xFF01 cut to its high byte
         // is 0xFF, while 65281 / 257 is about 254 and would give 0xFE.
         return MakePng(Png(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x01}));
     },
     "png",
     1,
     1,
     3,
     {0x12, 0xAB, 0xFF},
     0},
    {"png_palette_with_trns",
     [] {
         PngFixture s = Png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
         // The palette is a flat list of RGB triples, so index 1 means bytes 3 to 5, which is
         // green here.
         s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
         s.paletteAlpha = {0, 128}; // the third entry has no tRNS value: opaque
         return MakePng(s);
     },
     "png",
     3,
     1,
     4,
     {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255},
     0},
    {"png_palette_without_trns",
     [] {
         PngFixture s = Png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0});
         // The indices run 1, 0, so output in palette order instead of pixel order would fail.
         s.palette = {10, 20, 30, 40, 50, 60};
         return MakePng(s);
     },
     "png",
     2,
     1,
     3,
     {40, 50, 60, 10, 20, 30},
     0},
    {"png_rgb_with_trns_colour",
     [] {
         PngFixture s = Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
         // A tRNS colour makes the reader deliver four bytes per pixel: a pixel equal to (4, 5, 6)
         // gets alpha 0, and the other one gets 255.
         s.hasTransparentColor = true;
         s.transparentColor.red = 4;
         s.transparentColor.green = 5;
         s.transparentColor.blue = 6;
         return MakePng(s);
     },
     "png",
     2,
     1,
     4,
     {1, 2, 3, 255, 4, 5, 6, 0},
     0},
    {"png_interlaced", [] { return MakePng(kInterlaced); }, "png", 5, 3, 3, kInterlaced.rows, 0},
};

class ImageRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ImageRead, DeliversTheRowsFirstRowFirst)
{
    const ReadCase& c = GetParam();
    const Bytes bytes = c.make();
    const Decoded d = Decode(bytes);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.consumed, bytes.size()); // the whole file, header included
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.bytesPerPixel, c.bytesPerPixel);
    // This has to be fatal, because the loop below indexes c.expected by the decoded size and
    // would run past its end if that were larger.
    ASSERT_EQ(d.pixels.size(), c.expected.size());
    for (size_t i = 0; i < d.pixels.size(); ++i) {
        EXPECT_NEAR(d.pixels[i], c.expected[i], c.tolerance) << "byte " << i;
    }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImageRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A JPEG cut off in the middle of its scan still gives the whole picture,
// quietly: the rows past the cut are filled by libjpeg.
TEST(ImageReadEdges, TruncatedJpegDecodesToFullSizeAndPrintsNothing)
{
    // The varied pattern keeps the scan long. A flat picture would compress so well that a cut at
    // half the file could land in the header tables, where decoding cannot go on.
    Pixels pixels(64 * 48 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 31);
    }
    const Bytes whole = MakeJpeg(64, 48, pixels, 90);
    const Bytes cut = CutOff(whole, whole.size() / 2);
    // By default libjpeg prints its warnings to stderr, and a cut file causes one. Both streams
    // are captured around Decode, and reading a capture back also ends it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Decoded d = Decode(cut);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The count covers the bytes that were really there, not whatever was needed to finish the
    // picture.
    EXPECT_EQ(d.consumed, cut.size());
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 48);
    EXPECT_EQ(d.pixels.size(), 64u * 48 * 3);
}

// The JPEG source reads ahead in blocks and gives back what it did not use,
// so bytes after the image are not counted.
TEST(ImageReadEdges, ReadCountsTheImageBytesOnly)
{
    Pixels pixels(40 * 40 * 3, 90);
    const Bytes jpeg = MakeJpeg(40, 40, pixels);
    Bytes padded = jpeg;
    // The filler is not 0xFF, so nothing in it looks like a JPEG marker.
    padded.insert(padded.end(), 3000, 0x55);
    EXPECT_EQ(Decode(padded).consumed, jpeg.size());
}

TEST(ImageReadEdges, TheSignatureChoosesTheFormat)
{
    const Bytes png = MakePng(Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    Bytes notJpeg = png;
    notJpeg[0] = 0xFF;
    notJpeg[1] = 0xD8; // a JPEG signature over PNG bytes: tried as JPEG only, which fails
    // The short inputs cover signatures that end too early, and the four-byte PNG start that has
    // no header behind it. None of them may yield a reader.
    const struct {
        const char* name;
        Bytes bytes;
        bool opens;
    } cases[] = {
        {"png", png, true},
        {"jpeg signature over other bytes", notJpeg, false},
        {"text", TextBytes("not an image"), false},
        {"one byte of a jpeg signature", {0xFF}, false},
        {"three bytes of a png signature", {0x89, 'P', 'N'}, false},
        {"png signature alone", {0x89, 'P', 'N', 'G'}, false},
    };
    for (const auto& c : cases) {
        ImageIOPtr codec(OpenImageReader(c.bytes.data(), 1, static_cast<uint32_t>(c.bytes.size())));
        EXPECT_EQ(codec != nullptr, c.opens) << c.name;
    }
    // Asking the probes directly shows why notJpeg got no reader above: JPEG claims it by
    // signature and then fails to open it, with no second try as PNG.
    EXPECT_EQ(JPEGFormat().Probe(notJpeg.data(), 1, static_cast<uint32_t>(notJpeg.size())), 1);
    EXPECT_EQ(PNGFormat().Probe(notJpeg.data(), 1, static_cast<uint32_t>(notJpeg.size())), 0);
    EXPECT_EQ(OpenImageReader(nullptr, 1, 0), nullptr);
}

TEST(ImageReadEdges, CodecResultsForModesAndFormats)
{
    const Bytes png = MakePng(Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
    ImageIOPtr codec(OpenImageReader(png.data(), 1, static_cast<uint32_t>(png.size())));
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->IsReader(), 1);
    EXPECT_EQ(codec->IsWriter(), 0);
    EXPECT_EQ(codec->IsAvailable(), 1);
    // Decode calls Reset with 0 and gets 1; index 1 is refused. The refusal does no harm to the
    // codec, as the Read further down still succeeds.
    EXPECT_EQ(codec->Reset(1), 0);
    PixelFormat format;
    EXPECT_EQ(codec->GetPixelFormat(&format), 0);
    EXPECT_EQ(codec->SetPixelFormat(format), 0); // not a writer
    ASSERT_GT(codec->Read(), 0u);
    // A reader delivers its image once, so a caller who wants to decode again has to open a new
    // one.
    EXPECT_EQ(codec->Read(), 0u); // used once
    int32_t info[3];
    JPEGFormat().GetInfo(info);
    EXPECT_EQ(info[0], 0x00FFFFFF);
    PNGFormat().GetInfo(info);
    EXPECT_EQ(info[1], 50);
}

TEST(ImageReadEdges, ImagesOverTheCapsFailBeforeAllocating)
{
    // A header is enough: the readers must refuse before the pixel data.
    PngFixture wide = Png(kMaxImageSide + 1, 1, PNG_COLOR_TYPE_GRAY, 1, Pixels((kMaxImageSide + 8) / 8, 0));
    // The row above has (kMaxImageSide + 8) / 8 bytes, which is kMaxImageSide + 1 one-bit pixels
    // rounded up to whole bytes. With a limit of 16, that would be 17 pixels in 3 bytes.
    const Bytes widePng = MakePng(wide);
    EXPECT_EQ(OpenImageReader(widePng.data(), 1, static_cast<uint32_t>(widePng.size())), nullptr);
    const Bytes wideJpeg = MakeJpeg(kMaxImageSide + 1, 1, Pixels((kMaxImageSide + 1) * 3, 9), 50);
    EXPECT_EQ(OpenImageReader(wideJpeg.data(), 1, static_cast<uint32_t>(wideJpeg.size())), nullptr);

    // Both pictures have 4 x 4 = 16 pixels. A budget of 15 refuses them and 16 lets them in, so
    // the limit is inclusive and counts pixels, not the 48 bytes of the decoded picture.
    const Bytes png = MakePng(Png(4, 4, PNG_COLOR_TYPE_GRAY, 8, Pixels(16, 1)));
    const Bytes jpeg = MakeJpeg(4, 4, Pixels(48, 1));
    SetImagePixelBudget(15);
    EXPECT_EQ(OpenImageReader(png.data(), 1, static_cast<uint32_t>(png.size())), nullptr);
    EXPECT_EQ(OpenImageReader(jpeg.data(), 1, static_cast<uint32_t>(jpeg.size())), nullptr);
    SetImagePixelBudget(16);
    EXPECT_EQ(Decode(png).width, 4);
    EXPECT_EQ(Decode(jpeg).width, 4);
    // The budget outlives the test, so it must be put back or later tests with larger pictures
    // would be refused. The checks above are non-fatal, which makes sure this line is reached.
    SetImagePixelBudget(kDefaultImagePixelBudget);
}

// A chunk (length, type, data, CRC) put right after a PNG's IHDR.
Bytes WithChunk(const Bytes& png, const char type[4], const Bytes& data, uint32_t claimedLength)
{
    Bytes chunk;
    // PNG integers are big-endian, so a length of 11 is written as 0, 0, 0, 11.
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<uint8_t>(claimedLength >> shift));
    }
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the skipped first four bytes.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    }
    Bytes out = png;
    out.insert(out.begin() + 33, chunk.begin(), chunk.end()); // signature 8, IHDR 25
    return out;
}

// The reader needs no ancillary chunk but tRNS and skips the others unread
// (so one that claims gigabytes allocates nothing: image_fuzz checks that on
// its seed splt-claims-1.9gb.png); well-formed ones change nothing.
TEST(ImageReadEdges, AncillaryChunksAreSkipped)
{
    const Bytes png = MakePng(Png(3, 2, PNG_COLOR_TYPE_RGB, 8, kRgb3x2));
    // Each call inserts directly after IHDR, so the chunks end up in reverse order of the calls,
    // and before IDAT, where gAMA and sPLT have to be.
    Bytes decorated = WithChunk(png, "gAMA", {0, 0, 0xB1, 0x8F}, 4);
    decorated = WithChunk(decorated, "tEXt", {'T', 'i', 't', 'l', 'e', 0, 'w', 'o', 'o', 'd'}, 10);
    // A suggested palette "pal" of 8-bit samples with one entry.
    decorated = WithChunk(decorated, "sPLT", {'p', 'a', 'l', 0, 8, 1, 2, 3, 4, 0, 5}, 11);
    EXPECT_EQ(Decode(decorated).pixels, kRgb3x2);
}

TEST(ImageReadEdges, BrokenPngDataFailsTheRead)
{
    Pixels rows(32 * 32 * 3);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<uint8_t>(i * 7);
    }
    const Bytes png = MakePng(Png(32, 32, PNG_COLOR_TYPE_RGB, 8, rows));
    Bytes corrupt = png;
    corrupt[corrupt.size() / 2] ^= 0xFF; // inside IDAT: its CRC no longer matches
    // IEND takes 12 bytes, so losing 20 also removes the CRC and the last four data bytes of the
    // chunk before it. Unlike a cut JPEG, a cut PNG yields no picture.
    const Bytes cut = CutOff(png, png.size() - 20);
    // The cast gives both pointers one type; corrupt is not const and cut is, and the braced list
    // could not be deduced from a mixture.
    for (const Bytes* bytes : {static_cast<const Bytes*>(&corrupt), &cut}) {
        testing::internal::CaptureStderr();
        const Decoded d = Decode(*bytes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(d.consumed, 0u);
        EXPECT_TRUE(d.pixels.empty());
    }
}

TEST(ImageReadEdges, ReadsAndWritesFiles)
{
    TempDir dir;
    const std::string path = dir.Write("in.png", MakePng(Png(3, 2, PNG_COLOR_TYPE_RGB, 8, kRgb3x2)));
    ImageIOPtr codec(OpenImageReader(path.c_str(), 0, 0));
    ASSERT_TRUE(codec);
    ASSERT_GT(codec->Read(), 0u);
    // This refers to the codec's own image, so the codec has to stay alive through the writer loop
    // below.
    const ImageData& image = *codec->GetImage();
    EXPECT_EQ(Pixels(image.pixels, image.pixels + ImagePixelBytes(image)), kRgb3x2);
    EXPECT_EQ(OpenImageReader(dir.Path("missing.png").c_str(), 0, 0), nullptr);

    for (const ImageFormat* format : {&JPEGFormat(), &PNGFormat()}) {
        const std::string out = dir.Path(std::string("out.") + format->GetName());
        // The parameter is not const because in memory mode it is the buffer to be written; here
        // it carries a path, hence the cast.
        ImageIOPtr writer(format->CreateWriter(const_cast<char*>(out.c_str()), 0, 0));
        ASSERT_TRUE(writer) << out;
        ASSERT_EQ(writer->SetImage(image), 1);
        const uint32_t written = writer->Write();
        EXPECT_GT(written, 0u);
        writer.reset(); // closes the file
        EXPECT_EQ(GetFile(out).size(), written) << out;
        const Decoded back = Decode(GetFile(out));
        // Size and format are compared but not pixels, because the loop includes JPEG, which is
        // lossy.
        EXPECT_EQ(back.width, 3) << out;
        EXPECT_EQ(back.format, format->GetName());
    }
}

// An image record of the given pixels, as a caller builds it for a writer.
void FillImage(ImageData* image, int32_t w, int32_t h, int32_t bpp, const Pixels& pixels)
{
    ASSERT_TRUE(AllocateImage(image, w, h, bpp, 0, 0));
    std::copy(pixels.begin(), pixels.end(), image->pixels);
    for (int c = 0; c < bpp; ++c) {
        image->format.bits[c] = 8;
    }
}

TEST(ImageWrite, PngWriterOutputDecodesWithLibpng)
{
    const Pixels rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // The expected values are in the RGBA form that DecodePngRgba delivers, so a three-byte source
    // gains an alpha of 255 there.
    const struct {
        int32_t bpp;
        Pixels expectedRgba;
    } cases[] = {
        {4, rgba},
        {3, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}},
    };
    for (const auto& c : cases) {
        ImageData source;
        // Six pixels are taken from the front of the list: 18 bytes for three channels, 24 for
        // four.
        FillImage(&source, 3, 2, c.bpp, Pixels(rgba.begin(), rgba.begin() + 6 * c.bpp));
        Bytes out(4096);
        ImageIOPtr writer(PNGFormat().CreateWriter(out.data(), 1, static_cast<uint32_t>(out.size())));
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->IsWriter(), 1);
        ASSERT_EQ(writer->SetImage(source), 1);
        const uint32_t written = writer->Write();
        ASSERT_GT(written, 0u);
        out.resize(written);
        uint32_t w = 0, h = 0;
        Pixels decoded;
        // Decoding with libpng first keeps the check independent of our reader; a mistake shared
        // by reader and writer, such as swapped channels, would cancel out in the round trip.
        ASSERT_TRUE(DecodePngRgba(out, &w, &h, &decoded));
        EXPECT_EQ(w, 3u);
        EXPECT_EQ(h, 2u);
        EXPECT_EQ(decoded, c.expectedRgba) << c.bpp << " bytes per pixel";
        // And our reader gives the pixels back as they were.
        EXPECT_EQ(Decode(out).pixels, Pixels(rgba.begin(), rgba.begin() + 6 * c.bpp));
    }
}

TEST(ImageWrite, JpegWriterHonoursQualityAndRefusesFourBytes)
{
    Pixels pixels(32 * 32 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A row is 32 * 3 = 96 bytes, so i / 96 is the row number. The busy pattern gives the
        // quality setting plenty of detail to keep or discard.
        pixels[i] = static_cast<uint8_t>((i * 13) ^ (i / 96));
    }
    auto encode = [&](int quality) {
        ImageData source;
        FillImage(&source, 32, 32, 3, pixels);
        // The attribute has to follow FillImage, whose AllocateImage call would clear it. The
        // checks in this lambda are EXPECTs because it returns a value.
        EXPECT_TRUE(SetImageAttribute(&source, "compression_quality", quality));
        Bytes out(64 * 1024);
        ImageIOPtr writer(JPEGFormat().CreateWriter(out.data(), 1, static_cast<uint32_t>(out.size())));
        EXPECT_EQ(writer->SetImage(source), 1);
        // A failed write returns 0 and leaves out empty, which the ASSERTs after the lambda catch.
        out.resize(writer->Write());
        return out;
    };
    const Bytes fine = encode(100), coarse = encode(10);
    ASSERT_FALSE(fine.empty());
    ASSERT_FALSE(coarse.empty());
    EXPECT_GT(fine.size(), 2 * coarse.size());
    uint32_t w = 0, h = 0;
    const Pixels back = DecodeJpegRgb(fine, &w, &h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 32u);

    ImageData rgba;
    FillImage(&rgba, 2, 2, 4, Pixels(16, 7));
    Bytes out(4096);
    ImageIOPtr writer(JPEGFormat().CreateWriter(out.data(), 1, static_cast<uint32_t>(out.size())));
    // JPEG has no alpha, so four-byte pixels are refused, and the refused image is not kept for
    // Write.
    EXPECT_EQ(writer->SetImage(rgba), 0);
    EXPECT_EQ(writer->Write(), 0u); // no image was given
}

TEST(ImageWrite, AnOutputTooSmallFailsTheWrite)
{
    Pixels pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Noise hardly compresses: 64 * 64 * 3 = 12288 bytes cannot come near the 200 bytes of
        // room in either format.
        pixels[i] = static_cast<uint8_t>(std::rand());
    }
    ImageData source;
    FillImage(&source, 64, 64, 3, pixels);
    for (const ImageFormat* format : {&JPEGFormat(), &PNGFormat()}) {
        Bytes out(200);
        ImageIOPtr writer(format->CreateWriter(out.data(), 1, static_cast<uint32_t>(out.size())));
        // SetImage still succeeds; the lack of room shows up in Write, so its result is the one a
        // caller must check.
        ASSERT_EQ(writer->SetImage(source), 1) << format->GetName();
        EXPECT_EQ(writer->Write(), 0u) << format->GetName();
    }
}

TEST(ImageData, AllocateAndFreeClearTheRecord)
{
    ImageData image;
    // Set before the allocation on purpose: AllocateImage starts the record afresh, and the
    // attribute count checked below is 0 again.
    ASSERT_TRUE(SetImageAttribute(&image, "compression_quality", 80));
    ASSERT_TRUE(AllocateImage(&image, 3, 2, 4, 2, 5));
    EXPECT_EQ(image.attributeCount, 0);
    EXPECT_EQ(image.ownership, kOwnsPixels | kOwnsPalette | kOwnsExtra);
    EXPECT_EQ(image.format.bitsPerPixel, 32);
    EXPECT_EQ(ImagePixelBytes(image), 24u);
    FreeImage(&image);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    // The record was just freed, and a refused size leaves it usable for the attribute calls that
    // follow.
    EXPECT_FALSE(AllocateImage(&image, -1, 2, 3, 0, 0));
    EXPECT_FALSE(AllocateImage(&image, kMaxImageSide + 1, 1, 3, 0, 0));
    for (int i = 0; i < kImageAttributeCapacity; ++i) {
        EXPECT_TRUE(SetImageAttribute(&image, ("a" + std::to_string(i)).c_str(), i));
    }
    // The table is now full, so a new name is refused, while the next line can still change a name
    // that is already there.
    EXPECT_FALSE(SetImageAttribute(&image, "one too many", 1));
    EXPECT_TRUE(SetImageAttribute(&image, "a3", 33)); // an existing entry is changed
    EXPECT_EQ(FindImageAttribute(image, "a3")->value, 33);
}

} // namespace
