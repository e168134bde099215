// JPEG through libjpeg's 6b API; see jpeg_image_io.h.
//
// Every function here that calls libjpeg first sets the error manager's jump
// buffer. Its frames hold nothing with a destructor, so leaving them by
// longjmp skips no C++ clean-up; what must be freed lives in the codec.
#include "image/jpeg_image_io.h"

#include "image/image_limits.h"
#include "stream/stream_handle.h"

#include <array>
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t kSourceBufferSize = 2048;
constexpr size_t kDestinationBufferSize = 4096;

// libjpeg's working memory beyond the pixels: room for a progressive file's
// coefficients (about 6 bytes a pixel) within the pixel budget, plus tables.
size_t JpegMemoryLimit()
{
    // With the default budget this is 67108864 x 8 + 16777216 = 553648128 bytes.
    return static_cast<size_t>(ImagePixelBudget()) * 8 + (size_t{16} << 20);
}

} // namespace

struct JPEGImageIO::Library {
    // libjpeg knows only the address of pub, and the callbacks cast it back to the whole struct,
    // so pub must stay the first member here and in the two managers below.
    struct ErrorManager {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };
    struct SourceManager {
        jpeg_source_mgr pub;
        Library* owner;
    };
    struct DestinationManager {
        jpeg_destination_mgr pub;
        Library* owner;
    };

    JPEGImageIO* codec = nullptr;
    ErrorManager error{};
    jpeg_decompress_struct decompress{};
    jpeg_compress_struct compress{};
    SourceManager source{};
    DestinationManager destination{};
    // The two live flags tell whether a library object exists to be destroyed, which lets
    // EndDecompress and EndCompress run after a failure at any stage.
    bool decompressLive = false;
    bool compressLive = false;
    // True while TermSource still has to run for this input.
    bool sourceInstalled = false;
    bool suppliedEnd = false; // the source buffer holds the end marker it made up
    std::array<JOCTET, kSourceBufferSize> sourceBuffer{};
    std::array<JOCTET, kDestinationBufferSize> destinationBuffer{};
};

namespace {

using Library = JPEGImageIO::Library;

// libjpeg requires that error_exit does not return. The jump lands in the latest setjmp, so each
// method that calls the library sets its own: the frame of an earlier one has gone.
[[noreturn]] void LeaveLibrary(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<Library::ErrorManager*>(cinfo->err);
    std::longjmp(error->jump, 1);
}

void PrintNothing(j_common_ptr) {}

// Drops warnings and trace messages, so damage that libjpeg only warns about does not stop the
// decoding.
void EmitNothing(j_common_ptr, int) {}

jpeg_error_mgr* InstallErrorManager(Library::ErrorManager* error)
{
    // Fills in the whole table, so the replacements have to come after it.
    jpeg_std_error(&error->pub);
    error->pub.error_exit = LeaveLibrary;
    error->pub.output_message = PrintNothing;
    error->pub.emit_message = EmitNothing;
    return &error->pub;
}

Library& SourceOwner(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<Library::SourceManager*>(cinfo->src)->owner;
}

void InitSource(j_decompress_ptr) {}

// Refills from the input, up to 2048 bytes at a time. It returns TRUE even at the end of the data,
// so libjpeg never suspends, and a truncated file ends through the made-up marker.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    Library& lib = SourceOwner(cinfo);
    uint32_t n = StreamRead(lib.sourceBuffer.data(), 1, kSourceBufferSize, lib.codec->input);
    lib.suppliedEnd = n == 0;
    if (n == 0) {
        // Out of data: an end-of-image marker lets libjpeg finish the image.
        lib.sourceBuffer[0] = 0xFF;
        lib.sourceBuffer[1] = JPEG_EOI;
        n = 2;
    }
    cinfo->src->next_input_byte = lib.sourceBuffer.data();
    cinfo->src->bytes_in_buffer = n;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr& src = *cinfo->src;
    size_t remaining = static_cast<size_t>(count);
    // Skipping 5000 bytes with 1000 buffered leaves 4000, then 1952 after a refill of 2048; the
    // next refill covers that and keeps 96 bytes. Each refill supplies at least two bytes, so the
    // loop ends even when the input has run out.
    while (remaining > src.bytes_in_buffer) {
        remaining -= src.bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    src.next_input_byte += remaining;
    src.bytes_in_buffer -= remaining;
}

// Gives back what was read ahead, so the input stands just past the image.
void TermSource(j_decompress_ptr cinfo)
{
    Library& lib = SourceOwner(cinfo);
    const size_t unread = cinfo->src->bytes_in_buffer;
    // With 240 bytes unread the input moves back by 240. Made-up marker bytes never came from the
    // input, so nothing is given back for them.
    if (!lib.suppliedEnd && unread > 0) {
        StreamSeek(lib.codec->input, -static_cast<int32_t>(unread), 1);
    }
    // Makes a repeated call harmless: no second seek.
    cinfo->src->bytes_in_buffer = 0;
}

void InstallSource(Library& lib)
{
    lib.source.owner = &lib;
    jpeg_source_mgr& src = lib.source.pub;
    src.init_source = InitSource;
    src.fill_input_buffer = FillInputBuffer;
    src.skip_input_data = SkipInputData;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = TermSource;
    // An empty buffer makes libjpeg call FillInputBuffer at its first need of data.
    src.bytes_in_buffer = 0;
    src.next_input_byte = nullptr;
    lib.decompress.src = &src;
    lib.sourceInstalled = true;
}

Library& DestinationOwner(j_compress_ptr cinfo)
{
    return *reinterpret_cast<Library::DestinationManager*>(cinfo->dest)->owner;
}

void InitDestination(j_compress_ptr cinfo)
{
    Library& lib = DestinationOwner(cinfo);
    cinfo->dest->next_output_byte = lib.destinationBuffer.data();
    cinfo->dest->free_in_buffer = kDestinationBufferSize;
}

void PutBytes(j_compress_ptr cinfo, uint32_t count)
{
    Library& lib = DestinationOwner(cinfo);
    // A short write becomes a libjpeg error, which jumps back into Write and makes it return 0.
    if (count > 0 && StreamWrite(lib.destinationBuffer.data(), 1, count, lib.codec->output) != count) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // libjpeg expects the whole buffer to be written here, whatever free_in_buffer says.
    PutBytes(cinfo, kDestinationBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    // Writes only the filled part: with 4000 bytes free, the last 96 go out.
    PutBytes(cinfo, static_cast<uint32_t>(kDestinationBufferSize - cinfo->dest->free_in_buffer));
}

void InstallDestination(Library& lib)
{
    lib.destination.owner = &lib;
    jpeg_destination_mgr& dest = lib.destination.pub;
    dest.init_destination = InitDestination;
    dest.empty_output_buffer = EmptyOutputBuffer;
    dest.term_destination = TermDestination;
    lib.compress.dest = &dest;
}

// The masks describe the bytes R, G, B read as a little-endian number. Alpha has a shift but 0
// bits, which marks it absent.
void SetRgbFormat(PixelFormat* format)
{
    *format = PixelFormat{};
    format->masks[0] = 0x000000FF;
    format->masks[1] = 0x0000FF00;
    format->masks[2] = 0x00FF0000;
    format->shifts[0] = 0;
    format->shifts[1] = 8;
    format->shifts[2] = 16;
    format->shifts[3] = 24;
    format->bits[0] = format->bits[1] = format->bits[2] = 8;
    format->bitsPerPixel = 24;
    format->bytesPerPixel = 3;
}

} // namespace

JPEGImageIO::JPEGImageIO()
    : lib(std::make_unique<Library>())
{
    lib->codec = this;
}

JPEGImageIO::~JPEGImageIO()
{
    // Ends the library state before the base destructor runs; the base then finds the streams
    // already cleared.
    JPEGImageIO::Close();
}

void JPEGImageIO::EndDecompress()
{
    if (lib->sourceInstalled && lib->decompressLive) {
        TermSource(&lib->decompress);
    }
    if (lib->decompressLive) {
        jpeg_destroy_decompress(&lib->decompress);
    }
    lib->decompressLive = false;
    lib->sourceInstalled = false;
}

void JPEGImageIO::EndCompress()
{
    if (lib->compressLive) {
        jpeg_destroy_compress(&lib->compress);
    }
    lib->compressLive = false;
}

void JPEGImageIO::Close()
{
    // Must come before the streams are closed, because TermSource may still seek the input.
    EndDecompress();
    EndCompress();
    MImageIO::Close();
}

bool JPEGImageIO::OpenReader(const void* source, int32_t fromMemory, uint32_t size)
{
    if (!OpenInput(source, fromMemory, size)) {
        return false;
    }
    Library& l = *lib;
    // The error manager and the jump buffer must be ready before the object is created, since
    // creation itself can report an error.
    l.decompress.err = InstallErrorManager(&l.error);
    if (setjmp(l.error.jump) != 0) {
        // The input stays open here; it is closed when the format deletes the failed codec.
        EndDecompress();
        return false;
    }
    jpeg_CreateDecompress(&l.decompress, JPEG_LIB_VERSION, sizeof l.decompress);
    l.decompressLive = true;
    l.decompress.mem->max_memory_to_use = static_cast<long>(JpegMemoryLimit());
    InstallSource(l);
    jpeg_read_header(&l.decompress, TRUE);
    // The header gives the claimed size before jpeg_start_decompress allocates its working
    // buffers, so an oversized image stops here.
    if (!ImageSizeAllowed(l.decompress.image_width, l.decompress.image_height)) {
        ERREXIT(&l.decompress, JERR_IMAGE_TOO_BIG);
    }
    // jpeg_read_header chooses a default output space, so this must follow it and come before the
    // start. Grey files are widened to three channels.
    l.decompress.out_color_space = JCS_RGB;
    jpeg_start_decompress(&l.decompress);
    // Read sizes its rows for 3 bytes per pixel; any other count would run past them.
    if (l.decompress.output_components != 3) {
        ERREXIT(&l.decompress, JERR_CONVERSION_NOTIMPL);
    }
    open = 1;
    reading = 1;
    return true;
}

uint32_t JPEGImageIO::Read()
{
    // A codec decodes once: EndDecompress clears decompressLive, so a second Read returns 0 and
    // leaves the decoded image alone.
    if (!open || !reading || !lib->decompressLive) {
        return 0;
    }
    Library& l = *lib;
    if (setjmp(l.error.jump) != 0) {
        EndDecompress();
        // Rows decoded before the error are dropped, so a failed Read leaves no partial image.
        FreeImage(&image);
        return 0;
    }
    const auto width = static_cast<int32_t>(l.decompress.output_width);
    const auto height = static_cast<int32_t>(l.decompress.output_height);
    if (!AllocateImage(&image, width, height, 3, 0, 0) || image.pixels == nullptr) {
        ERREXIT(&l.decompress, JERR_OUT_OF_MEMORY);
    }
    // Comes after AllocateImage, which clears the format and leaves the masks and bits at zero.
    SetRgbFormat(&image.format);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    while (l.decompress.output_scanline < l.decompress.output_height) {
        // libjpeg writes straight into the image, without a row buffer: at width 100, scanline 2
        // starts at byte 600.
        JSAMPROW row = image.pixels + rowBytes * l.decompress.output_scanline;
        if (jpeg_read_scanlines(&l.decompress, &row, 1) != 1) {
            ERREXIT(&l.decompress, JERR_INPUT_EOF);
        }
    }
    jpeg_finish_decompress(&l.decompress);
    l.sourceInstalled = false; // finish ran the source's termination
    EndDecompress();
    // Correct only after the unread bytes were given back: a 10000-byte image with more data
    // behind it takes five reads, 10240 bytes, and 240 are returned, leaving 10000.
    return StreamTell(input) - inputStart;
}

// Only prepares the library. Size and quality are set in Write, because the image is not known
// yet.
bool JPEGImageIO::OpenWriter(void* target, int32_t fromMemory, uint32_t size)
{
    if (!OpenOutput(target, fromMemory, size, "wb+")) {
        return false;
    }
    Library& l = *lib;
    l.compress.err = InstallErrorManager(&l.error);
    if (setjmp(l.error.jump) != 0) {
        EndCompress();
        return false;
    }
    jpeg_CreateCompress(&l.compress, JPEG_LIB_VERSION, sizeof l.compress);
    l.compressLive = true;
    InstallDestination(l);
    open = 1;
    reading = 0;
    return true;
}

int32_t JPEGImageIO::SetImage(const ImageData& source)
{
    // Four-byte pixels are refused, so a caller must drop the alpha channel first.
    return source.format.bytesPerPixel == 3 ? MImageIO::SetImage(source) : 0;
}

uint32_t JPEGImageIO::Write()
{
    // The pixel size is tested again, because SetPixelFormat or the record from GetImage can
    // change it after SetImage.
    if (!open || reading || !lib->compressLive || image.pixels == nullptr || image.format.bytesPerPixel != 3) {
        return 0;
    }
    Library& l = *lib;
    const uint32_t start = StreamTell(output);
    if (setjmp(l.error.jump) != 0) {
        EndCompress();
        return 0;
    }
    l.compress.image_width = static_cast<JDIMENSION>(image.width);
    l.compress.image_height = static_cast<JDIMENSION>(image.height);
    l.compress.input_components = 3;
    l.compress.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and must precede jpeg_set_quality, whose tables it
    // would overwrite with the defaults.
    jpeg_set_defaults(&l.compress);
    const ImageAttribute* quality = FindImageAttribute(image, "compression_quality");
    if (quality != nullptr && quality->isSet) {
        // TRUE keeps the quantisation tables within baseline JPEG limits; libjpeg itself clamps
        // the quality to 1..100.
        jpeg_set_quality(&l.compress, quality->value, TRUE);
    }
    jpeg_start_compress(&l.compress, TRUE);
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    while (l.compress.next_scanline < l.compress.image_height) {
        JSAMPROW row = image.pixels + rowBytes * l.compress.next_scanline;
        jpeg_write_scanlines(&l.compress, &row, 1);
    }
    // Flushes the last bytes through TermDestination, so the output position is read only
    // afterwards.
    jpeg_finish_compress(&l.compress);
    // Clears compressLive, so the codec cannot write a second time.
    EndCompress();
    return StreamTell(output) - start;
}
