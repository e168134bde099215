// The fread-style handle layer over Win32Stream and memory blocks.
#include "stream/stream_handle.h"

#include "stream/win32_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The byte count of a transfer, or false when it does not fit in 32 bits.
bool TotalBytes(uint32_t elemSize, uint32_t count, uint32_t& total)
{
    // The product is formed in 64 bits because 65536 elements of 65536 bytes would wrap to 0 in 32
    // bits and pass as an empty transfer.
    const uint64_t bytes = static_cast<uint64_t>(elemSize) * count;
    // A zero element size is refused here because the transfers later divide by it.
    if (elemSize == 0 || bytes > UINT32_MAX) {
        return false;
    }
    total = static_cast<uint32_t>(bytes);
    return true;
}

// A stream handle's side of a transfer: the stream moves the bytes, the
// handle counts them and notes the stream's size.
template <typename Move>
uint32_t StreamTransfer(StreamHandle* h, uint32_t elemSize, Move move)
{
    if (h->stream == nullptr) {
        return 0;
    }
    const uint32_t n = move(*h->stream);
    h->size = h->stream->Size();
    h->position += n;
    // Only whole elements are reported, while the position has counted every byte: 10 bytes moved
    // with 4-byte elements return 2 and add 10.
    return n / elemSize;
}

} // namespace

StreamHandle* StreamOpenFile(const char* name, const char* mode)
{
    // The unique_ptr destroys the stream, and so closes its file, on each early way out below.
    std::unique_ptr<Win32Stream> stream(new (std::nothrow) Win32Stream);
    // Result 2 (opened, but without a name copy) is accepted; only 0 counts as failure.
    if (!stream || stream->Open(name, mode, 0) == 0) {
        return nullptr;
    }
    StreamHandle* h = new (std::nothrow) StreamHandle{nullptr, 0, 0, 1, stream.get(), 1};
    if (h != nullptr) {
        // Ownership passes to the handle only once the handle exists; if its allocation failed,
        // the stream is still destroyed here.
        stream.release();
    }
    return h;
}

StreamHandle* StreamOpenMemory(void* data, uint32_t size)
{
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    return new (std::nothrow) StreamHandle{static_cast<uint8_t*>(data), 0, size, 0, nullptr, 0};
}

uint32_t StreamRead(void* buffer, uint32_t elemSize, uint32_t count, StreamHandle* h)
{
    uint32_t total = 0;
    if (h == nullptr || !TotalBytes(elemSize, count, total)) {
        return 0;
    }
    if (h->isStream) {
        return StreamTransfer(h, elemSize, [&](Stream& s) { return s.ReadBytes(buffer, total, 1); });
    }
    if (h->data == nullptr || h->position >= h->size) {
        return 0;
    }
    // The check above guarantees that position is below size, so the subtraction cannot wrap.
    const uint32_t n = std::min(total, h->size - h->position);
    if (n > 0) {
        std::memcpy(buffer, h->data + h->position, n);
    }
    // A trailing partial element is copied and skipped too: with 10 bytes left, three 4-byte
    // elements give result 2 and move the position by 10.
    h->position += n;
    return n / elemSize;
}

uint32_t StreamWrite(const void* buffer, uint32_t elemSize, uint32_t count, StreamHandle* h)
{
    uint32_t total = 0;
    if (h == nullptr || !TotalBytes(elemSize, count, total)) {
        return 0;
    }
    if (h->isStream) {
        return StreamTransfer(h, elemSize, [&](Stream& s) { return s.WriteBytes(buffer, total, 1); });
    }
    // Writing starts only before the block's last byte.
    if (h->data == nullptr || static_cast<uint64_t>(h->position) + 1 >= h->size) {
        return 0;
    }
    // Never more than the caller gave nor more than the block holds.
    uint32_t n = std::min(total, h->size - h->position);
    // Unlike a read, a write drops the partial element before copying: with 10 bytes of room and
    // 4-byte elements, 8 bytes are written and the position moves by 8.
    n -= n % elemSize;
    if (n > 0) {
        std::memcpy(h->data + h->position, buffer, n);
    }
    h->position += n;
    return n / elemSize;
}

uint32_t StreamSeek(StreamHandle* h, int32_t offset, uint32_t whence)
{
    if (h == nullptr || whence > 2) {
        return 1;
    }
    if (h->isStream) {
        Stream* stream = h->stream;
        if (stream == nullptr) {
            return 1;
        }
        int64_t target = offset;
        if (whence == 1) {
            const uint32_t here = stream->Tell();
            // The marker must be caught before the addition, or it would be used as an offset of
            // 4294967295.
            if (here == kStreamNoPosition) {
                return 1;
            }
            target += here;
        } else if (whence == 2) {
            target += stream->Size();
        }
        // Stream::Seek takes a signed 32-bit position, so the 64-bit target is range-checked
        // before it is narrowed.
        if (target < INT32_MIN || target > INT32_MAX || !stream->Seek(static_cast<int32_t>(target))) {
            return 1;
        }
        // The running byte count is replaced by the real file position.
        h->position = stream->Tell();
        return 0;
    }
    if (h->data == nullptr) {
        return 1;
    }
    const int64_t base = whence == 0 ? 0 : whence == 1 ? int64_t{h->position} : int64_t{h->size};
    const int64_t target = base + offset;
    // The target must name an existing byte: in a block of 100, offset -1 from the end gives 99,
    // while offset 0 from the end fails.
    if (target < 0 || target >= h->size) {
        return 1;
    }
    h->position = static_cast<uint32_t>(target);
    return 0;
}

uint32_t StreamTell(StreamHandle* h)
{
    if (h == nullptr) {
        return kStreamNoPosition;
    }
    if (h->isStream) {
        return h->stream != nullptr ? h->stream->Tell() : kStreamNoPosition;
    }
    return h->data != nullptr ? h->position : kStreamNoPosition;
}

uint32_t StreamClose(StreamHandle* h)
{
    if (h == nullptr) {
        return 1;
    }
    if (h->isStream && h->ownsStream) {
        delete h->stream;
    }
    delete h;
    return 0;
}
