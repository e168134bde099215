/*
 * Serves named resources from open archives and, failing those, from single files on disk,
 * counting references to each loaded block. AddResFile turns an archive's directory into entries
 * without data; GetRes finds an entry and loads it on first use, or opens a loose file that then
 * joins both tables. Lookups try the plain name and then each search path in the order added.
 * Insertion relies on a Search of the same table just before it, because the returned index keeps
 * the table sorted. Releasing the last reference frees the data, and for a loose file its entry
 * and stream too.
 */
#include "rpk/res_manager.h"

#include "common/sorted_search.h"
#include "rpk/lzhuf.h"
#include "rpk/tick.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Overloaded for both element types so that the one Search template can read either key. A null
// file name becomes an empty string, so the comparison always receives a string.
const char* KeyOf(ResFile& file)
{
    const char* name = file.Name();
    return name != nullptr ? name : "";
}

const char* KeyOf(ResEntry& entry)
{
    return entry.name.c_str();
}

} // namespace

// Overwrites found on each call, so callers must read it before searching the same table again. An
// empty table gives -1, which InsertAfter turns into position 0.
template <typename T>
int ResManager::SortedTable<T>::Search(const char* key)
{
    found = false;
    if (items.empty()) {
        return -1;
    }
    const SortedSearchResult result = SortedSearch(0, static_cast<int32_t>(items.size()) - 1, [&](int32_t i) {
        return static_cast<int32_t>(CompareResourceNames(KeyOf(*items[i]), key));
    });
    found = result.found;
    return result.index;
}

// Takes the index Search returned, match or not: -1 inserts at the front, 4 inserts at position 5.
// An item whose key is already present therefore lands directly behind the match, and duplicates
// stay adjacent. Only the owning pointers move, so raw ResFile and ResEntry pointers held
// elsewhere stay valid.
template <typename T>
void ResManager::SortedTable<T>::InsertAfter(int index, std::unique_ptr<T> item)
{
    if (items.size() == items.capacity()) {
        items.reserve(items.capacity() + kGrowth);
    }
    items.insert(items.begin() + (index + 1), std::move(item));
}

// Joins the two parts with nothing between them, so a search path must end in its own separator.
// The longest result is 259 characters, as the terminator takes the last of the 260 bytes; on
// false, out is left untouched.
bool ResManager::Compose(const std::string& path, const char* name, LookupName& out)
{
    size_t length = std::strlen(name);
    if (path.size() + length >= kLookupBufferSize) {
        return false;
    }
    std::memcpy(out, path.data(), path.size());
    std::memcpy(out + path.size(), name, length + 1);
    return true;
}

ResEntry* ResManager::FindEntry(const char* name)
{
    LookupName key;
    if (Compose(std::string(), name, key)) {
        int index = entries_.Search(key);
        if (entries_.found) {
            return entries_.items[index].get();
        }
    }
    // The first path that yields a match wins. A combination too long for the buffer is skipped
    // and does not end the search.
    for (const std::string& path : paths_) {
        if (Compose(path, name, key)) {
            int index = entries_.Search(key);
            if (entries_.found) {
                return entries_.items[index].get();
            }
        }
    }
    return nullptr;
}

int ResManager::AddResFile(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    auto file = std::make_unique<ResFile>();
    // 10: others may read the archive while it is open; reads jump around.
    if (file->stream.Open(path, "rb", 10) == 0) {
        return 0;
    }
    // A header that cannot be read whole is refused: its missing fields
    // would otherwise be read as zeros.
    if (!ReadArchiveHeader(file->stream, file->header)) {
        return 0;
    }
    // An archive with no used entries counts as success but is not kept: the local owner closes it
    // on return.
    if (file->header.usedCount == 0) {
        return 1;
    }
    // The raw pointer is taken before ownership moves into the table; each entry made below
    // borrows it.
    ResFile* archive = file.get();
    const int after = files_.Search(KeyOf(*archive));
    files_.InsertAfter(after, std::move(file));

    ArchiveListener listener;
    listener.entry = [&](const EntryRecord& record, const char* name) {
        auto entry = std::make_unique<ResEntry>();
        entry->dataOffset = record.dataOffset;
        entry->storedSize = record.storedSize;
        entry->size = record.size;
        entry->flags = record.flags;
        entry->created = MillisecondTick();
        entry->file = archive;
        entry->name = name;
        const int at = entries_.Search(name);
        entries_.InsertAfter(at, std::move(entry));
    };
    ReadArchiveDirectory(archive->stream, archive->header, listener);
    return 1;
}

// Fills entry only once the whole resource is in memory. Any failure leaves refs at 0 and the size
// at 0, so the next request tries again from the start.
void* ResManager::LoadEntry(ResEntry& entry, uint32_t* size)
{
    *size = 0;
    // Zero-filled, so a short read leaves zeros rather than stale heap bytes.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[entry.size]());
    if (!data) {
        errno = ENOMEM;
        return nullptr;
    }
    Stream& stream = entry.file->stream;
    bool whole = false;
    if ((entry.flags & kEntryFlagPacked) != 0) {
        // One read of the stored bytes, then decoding in memory: a stream
        // would cost a system call per packed byte.
        std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[entry.storedSize]);
        if (!packed) {
            errno = ENOMEM;
            return nullptr;
        }
        uint32_t got = stream.ReadBytesAt(packed.get(), entry.storedSize, entry.dataOffset, 1);
        PackedFault fault = PackedFault::None;
        LzhufDecodeResource(packed.get(), got, data.get(), entry.size, &fault);
        // Both tests are needed: the read must deliver every stored byte and the decoder must
        // report no fault.
        whole = got == entry.storedSize && fault == PackedFault::None;
    } else {
        whole = stream.ReadBytesAt(data.get(), entry.size, entry.dataOffset, 1) == entry.size;
    }
    if (!whole) {
        // A damaged entry is refused each time it is asked for: half its
        // bytes would be taken for a whole resource.
        errno = EBADMSG;
        return nullptr;
    }
    entry.data = std::move(data);
    entry.refs = 1;
    *size = entry.size;
    return entry.data.get();
}

void* ResManager::LoadLooseFile(const char* name, uint32_t* size)
{
    // A stream whose Open failed is discarded: each candidate gets a new one.
    std::unique_ptr<ResFile> file;
    LookupName candidate;
    auto tryOpen = [&](const std::string& path) {
        if (!Compose(path, name, candidate)) {
            return false;
        }
        file = std::make_unique<ResFile>();
        return file->stream.Open(candidate, "rb", 0) != 0;
    };
    bool opened = tryOpen(std::string());
    for (size_t i = 0; !opened && i < paths_.size(); ++i) {
        opened = tryOpen(paths_[i]);
    }
    if (!opened) {
        *size = 0;
        errno = ENOENT;
        return nullptr;
    }
    auto entry = std::make_unique<ResEntry>();
    entry->refs = 1;
    entry->loose = true;
    entry->size = file->stream.Size();
    entry->created = MillisecondTick();
    entry->file = file.get();
    // The path that opened the file becomes the key, so a later lookup by the short name finds
    // this entry through the same search path.
    entry->name = candidate;
    entry->data.reset(new (std::nothrow) uint8_t[entry->size]);
    if (!entry->data) {
        *size = 0;
        errno = ENOMEM;
        return nullptr;
    }
    uint32_t got = file->stream.ReadBytes(entry->data.get(), entry->size, 1);
    // A short read is accepted here, unlike for archive entries: with a size of 10 and 7 bytes
    // read, bytes 7 to 9 become zero.
    std::fill(entry->data.get() + got, entry->data.get() + entry->size, uint8_t(0));

    const int after = files_.Search(KeyOf(*file));
    files_.InsertAfter(after, std::move(file));
    ResEntry* held = entry.get();
    const int at = entries_.Search(held->name.c_str());
    entries_.InsertAfter(at, std::move(entry));
    *size = held->size;
    return held->data.get();
}

void* ResManager::GetRes(const char* name, uint32_t* size)
{
    uint32_t ignored = 0;
    if (size == nullptr) {
        size = &ignored;
    }
    if (name == nullptr) {
        *size = 0;
        errno = ENOENT;
        return nullptr;
    }
    ResEntry* entry = entries_.items.empty() ? nullptr : FindEntry(name);
    if (entry == nullptr) {
        return LoadLooseFile(name, size);
    }
    // Recorded before loading, so a request whose load then fails is counted as well.
    entry->lastAccess = MillisecondTick();
    ++entry->accessCount;
    if (entry->refs > 0) {
        ++entry->refs;
        *size = entry->size;
        return entry->data.get();
    }
    return LoadEntry(*entry, size);
}

// Returns the references still left, so 0 stands both for a last release and for a name that is
// unknown or not loaded.
int ResManager::ReleaseRes(const char* name)
{
    if (name == nullptr || entries_.items.empty()) {
        return 0;
    }
    ResEntry* entry = FindEntry(name);
    if (entry == nullptr || entry->refs == 0) {
        return 0;
    }
    if (--entry->refs > 0) {
        return entry->refs;
    }
    // An archive's entry stays in the table without data, and the next GetRes loads it again.
    entry->data.reset();
    // With refs at 0, ReleaseFile destroys this entry as well, so it must not be used after that
    // call.
    if (entry->loose) {
        // By the entry's own file rather than by name: another open file may
        // carry the same name.
        ReleaseFile(entry->file);
    }
    return 0;
}

int ResManager::ReleaseFile(ResFile* file)
{
    bool inUse = false;
    size_t remaining = 0;
    // Counting the survivors first lets the new table be allocated once. They are moved over in
    // their old order, which keeps it sorted.
    for (const auto& entry : entries_.items) {
        if (entry->file != file || entry->refs > 0) {
            ++remaining;
        }
    }
    std::vector<std::unique_ptr<ResEntry>> kept;
    kept.reserve(remaining);
    for (auto& entry : entries_.items) {
        if (entry->file != file) {
            kept.push_back(std::move(entry));
        } else if (entry->refs > 0) {
            inUse = true;
            kept.push_back(std::move(entry));
        }
    }
    entries_.items = std::move(kept);
    // A held entry still borrows the file, so the stream stays open and 0 is returned, although
    // the unheld entries are already gone.
    if (inUse) {
        return 0;
    }
    auto& items = files_.items;
    auto it = std::find_if(items.begin(), items.end(), [file](const auto& f) { return f.get() == file; });
    if (it != items.end()) {
        items.erase(it);
    }
    return 1;
}

int ResManager::ReleaseResFile(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    int index = files_.Search(name);
    if (!files_.found) {
        return 0;
    }
    return ReleaseFile(files_.items[index].get());
}

int ResManager::AddSearchPath(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    // Paths are compared exactly, letter case included, unlike resource names. A known path only
    // gains a reference, even when the list is full.
    auto it = std::find(paths_.begin(), paths_.end(), path);
    if (it != paths_.end()) {
        ++pathRefs_[it - paths_.begin()];
        return 1;
    }
    if (paths_.size() >= kMaxSearchPaths) {
        return 0;
    }
    paths_.emplace_back(path);
    pathRefs_.push_back(1);
    return 1;
}

int ResManager::FreeSearchPath(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    auto it = std::find(paths_.begin(), paths_.end(), path);
    if (it == paths_.end()) {
        return 0;
    }
    // Taken before the erase, which invalidates the iterator; the same index keeps pathRefs_ in
    // step with paths_.
    auto index = it - paths_.begin();
    // A path added twice must be freed twice: the first call returns 0, the second removes it and
    // returns 1.
    if (--pathRefs_[index] > 0) {
        return 0;
    }
    paths_.erase(it);
    pathRefs_.erase(pathRefs_.begin() + index);
    return 1;
}

ResManager& TheResManager()
{
    static ResManager manager;
    return manager;
}
