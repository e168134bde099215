// The handle layer: fread-style functions over a file or a memory block.
//
// A StreamHandle is made by StreamOpenFile (a Win32Stream opened with the
// name, the mode and flag bits 0; see win32_stream.h for the mode letters)
// or by StreamOpenMemory (a block the caller keeps owning), used with
// StreamRead, StreamWrite, StreamSeek and StreamTell, and given back with
// StreamClose, which frees the handle and destroys a stream it owns (closing
// its file) but never frees a memory block.
//
// Memory handles move bytes inside [data, data + size) only:
//   - a read delivers what is left before the end;
//   - a write that starts at the block's last byte (or later) writes
//     nothing; otherwise it writes what fits, in whole elements;
//   - a seek to `size` or beyond, or below 0, fails and leaves the position.
// File handles pass everything to the stream; their `position` only counts
// the bytes moved (set to Tell by a successful seek) and `size` is the file
// size as of the last read or write.
//
// Counts are of whole elements; the element size must be non-zero (callers
// pass 1), and a transfer whose byte count does not fit in 32 bits moves
// nothing. No buffering, no locking: one handle is used by one thread.
#pragma once

#include <cstdint>

class Stream;

struct StreamHandle {
    uint8_t* data;       // memory block (memory handles), else null
    uint32_t position;   // memory: offset of the next byte; file: running count
    uint32_t size;       // memory: block size; file: stream size at last transfer
    uint32_t isStream;   // 1 for a handle over a stream
    Stream* stream;      // the stream of a stream handle
    uint32_t ownsStream; // 1 when StreamClose destroys `stream`
};

// Position reported when there is none to report.
constexpr uint32_t kStreamNoPosition = 0xFFFFFFFFu;

// Null if the open fails or memory runs out.
StreamHandle* StreamOpenFile(const char* name, const char* mode);
// Null for a null pointer, a size of 0, or when memory runs out.
StreamHandle* StreamOpenMemory(void* data, uint32_t size);

// Whole elements moved; 0 for a null handle.
uint32_t StreamRead(void* buffer, uint32_t elemSize, uint32_t count, StreamHandle* h);
uint32_t StreamWrite(const void* buffer, uint32_t elemSize, uint32_t count, StreamHandle* h);
// whence 0: from the start, 1: from the position, 2: from the end.
// 0 on success, 1 on failure (including any other whence).
uint32_t StreamSeek(StreamHandle* h, int32_t offset, uint32_t whence);
// kStreamNoPosition for a null handle or one without stream or data.
uint32_t StreamTell(StreamHandle* h);
// 1 for a null handle, else 0 once the handle is gone.
uint32_t StreamClose(StreamHandle* h);
