/* rpk: the resource library.
 *
 * The library hands out named, reference-counted blocks of bytes. A name is
 * looked up first among the entries of the open archives (one table sorted by
 * name, letter case ignored), then as a loose file on disk, under its plain
 * name and under each search path in the order the paths were added. A search
 * path is a prefix put directly in front of the name, so a folder needs its
 * trailing separator: "data\" (Windows separators work, as do "/").
 *
 * Lifecycle of a resource:
 *   1. AddResFile reads an archive's directory once; nothing is loaded yet.
 *   2. The first GetRes of a name reads its bytes (decoding LZHUF-packed
 *      entries) into a block with reference count 1; later calls return the
 *      same block and count up.
 *   3. Each ReleaseRes counts down; the last one frees the block. A loose
 *      file exists only while it is held: its file is closed at that point.
 * The block belongs to the library: treat it as read-only, never free it, and
 * do not use it after its last ReleaseRes.
 *
 * Failures are results (0, null), never messages. Archives are outside input:
 * records whose name or data do not lie inside the file are left out, and a
 * directory chain that loops is followed once.
 *
 * Threads: the library and its codec keep global state and take no locks.
 * Calls must not overlap; one thread at a time.
 */
#ifndef RPK_RPK_H
#define RPK_RPK_H

#include <stdint.h>

#ifdef __cplusplus
class Stream;
extern "C" {
#else
struct Stream;
typedef struct Stream Stream;
#endif

/* Where LZHuffData reads from or writes to. Memory mode: `data` with
 * `isStream` 0 and `stream` null. Stream mode: `isStream` non-zero and
 * `stream` set, bytes moved from the stream's current position. `position` is
 * the next byte's index (in stream mode a counter) and `end` one past the last
 * usable one; every byte moved counts `position` up. */
typedef struct LzBuffer {
    uint8_t* data;
    uint32_t position;
    uint32_t end;
    uint32_t isStream;
    Stream* stream;
} LzBuffer;

/* Adds an archive's entries to the table. 1 = added (also when it lists no
 * entries), 0 = it could not be opened or its header could not be read. */
int AddResFile(const char* path);

/* Closes an archive added under `name` and drops its unheld entries.
 * 1 = closed and removed; 0 = not found, or an entry is still held (the
 * archive then stays open and its held entries stay readable). */
int ReleaseResFile(const char* name);

/* The bytes of the resource `name`, with their count stored in *size; null
 * (and *size 0) when no archive entry or file has that name, or when the
 * entry is damaged: its packed data does not decode to its size (the header
 * missing, the code ending early, a length other than the entry's), or its
 * bytes cannot all be read. A null result sets errno: ENOENT not found,
 * EBADMSG damaged, ENOMEM out of memory. */
void* GetRes(const char* name, uint32_t* size);

/* Gives back one reference to `name`. Result: the references still held;
 * 0 when the block was freed or the name is not held. */
int ReleaseRes(const char* name);

/* The LZHUF codec on whole blocks. mode 0 decodes `in` into `out`, any other
 * mode encodes. *length: the unpacked length from the header when decoding,
 * the packed size including the 4-byte header when encoding. Result 0 = fine,
 * 1 = the header could not be read or written, or output did not fit before
 * `out->end`. Prints one timing line on standard output per call. */
int LZHuffData(LzBuffer* in, LzBuffer* out, uint32_t* length, int mode);

/* Registers a prefix tried in front of names that are not in an archive.
 * Adding the same path again counts it again. 1 = added or counted,
 * 0 = 512 paths are registered already, or out of memory. */
int AddSearchPath(const char* path);

/* Drops one count of a search path. 1 = removed; 0 = not registered, or still
 * counted by an earlier AddSearchPath. */
int FreeSearchPath(const char* path);

#ifdef __cplusplus
}
#endif

#endif
