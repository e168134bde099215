// The resource manager behind the library's exports: the one table of open
// files (archives and held loose files) and the one table of entries, both
// sorted by name with letter case ignored, and the list of search paths.
//
// Ownership: the manager owns every ResFile and ResEntry; an entry's data
// block lives while its reference count is positive. Not thread-safe: one
// caller at a time, like the exports.
#pragma once

#include "rpk/archive_format.h"
#include "stream/win32_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An open file: an archive with its header, or a loose file that is held.
struct ResFile {
    Win32Stream stream;
    ArchiveHeader header;

    const char* Name() { return stream.FileName(); }
};

struct ResEntry {
    int32_t refs = 0; // 0 = not loaded
    uint32_t dataOffset = 0;
    uint32_t storedSize = 0;
    uint32_t size = 0;       // bytes in memory (unpacked)
    uint32_t lastAccess = 0; // millisecond tick of the last successful lookup
    uint32_t created = 0;
    uint32_t accessCount = 0;
    uint32_t flags = 0;      // kEntryFlagPacked
    bool loose = false;      // loaded from a file of its own, not an archive
    ResFile* file = nullptr; // borrowed from the file table
    std::string name;        // for a loose file: the path that opened it
    std::unique_ptr<uint8_t[]> data;
};

class ResManager {
public:
    // Lookup names, with a search path in front, must be shorter than this.
    static constexpr size_t kLookupBufferSize = 260;
    static constexpr size_t kMaxSearchPaths = 512;
    static constexpr size_t kGrowth = 1024;

    int AddResFile(const char* path);
    int ReleaseResFile(const char* name);
    void* GetRes(const char* name, uint32_t* size);
    int ReleaseRes(const char* name);
    int AddSearchPath(const char* path);
    int FreeSearchPath(const char* path);

private:
    template <typename T>
    struct SortedTable {
        std::vector<std::unique_ptr<T>> items;
        bool found = false; // set by the last Search: 1 = exact match

        // Index of the match, or of the last element below the key (-1: none).
        int Search(const char* key);
        void InsertAfter(int index, std::unique_ptr<T> item);
    };

    // The entry for `name`, tried plain and then behind each search path.
    ResEntry* FindEntry(const char* name);
    void* LoadEntry(ResEntry& entry, uint32_t* size);
    void* LoadLooseFile(const char* name, uint32_t* size);
    // Frees the file's unheld entries; closes it unless one is still held.
    int ReleaseFile(ResFile* file);
    using LookupName = char[kLookupBufferSize];
    // path + name, when it fits the lookup buffer.
    static bool Compose(const std::string& path, const char* name, LookupName& out);

    SortedTable<ResFile> files_;
    SortedTable<ResEntry> entries_;
    std::vector<std::string> paths_;
    std::vector<uint32_t> pathRefs_;
};

// The one manager of the process, made on first use and torn down, whatever
// is still held, when the library is unloaded.
ResManager& TheResManager();
