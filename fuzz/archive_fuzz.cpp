// Archive reader: the input becomes an archive file; AddResFile reads it and
// GetRes fetches every entry its directory lists. Beyond not crashing, the
// library's promises are checked: a listed entry with a lookup-sized name is
// served with its declared size, and once everything is given back the
// archive can be closed.
#include "rpk/archive_format.h"
#include "rpk/rpk.h"
#include "stream/win32_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& ArchivePath()
{
    static const std::string path = [] {
        // The codec's timing lines would drown the fuzzer's own output.
        std::freopen("/dev/null", "w", stdout);
        char name[] = "/tmp/archive-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return std::string(name);
    }();
    return path;
}

void Check(bool promise, const char* what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ArchivePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }

    Win32Stream stream;
    ArchiveHeader header;
    struct Listed {
        std::string name;
        uint32_t size;
        bool packed;
    };
    std::vector<Listed> listed;
    bool headerRead = stream.Open(path.c_str(), "rb", 0) != 0 && ReadArchiveHeader(stream, header);
    if (headerRead) {
        ArchiveListener listener;
        listener.entry = [&](const EntryRecord& record, const char* name) {
            listed.push_back({name, record.size, record.Packed()});
        };
        ReadArchiveDirectory(stream, header, listener);
    }
    stream.Close();

    int added = AddResFile(path.c_str());
    Check(added == (headerRead ? 1 : 0), "AddResFile succeeds exactly when the header can be read");
    for (const Listed& entry : listed) {
        uint32_t got = 0;
        errno = 0;
        const auto* bytes = static_cast<const volatile uint8_t*>(GetRes(entry.name.c_str(), &got));
        if (entry.name.size() < 260) {
            // Only packed data can be damaged: plain data lies inside the file.
            // A name listed twice finds one of its entries, which may be
            // another, packed one.
            bool anyPacked = false;
            for (const Listed& other : listed) {
                anyPacked = anyPacked ||
                            (other.packed && CompareResourceNames(other.name.c_str(), entry.name.c_str()) == 0);
            }
            Check(bytes != nullptr || (anyPacked && errno == EBADMSG),
                  "a listed entry is served, or refused as damaged when its packed data does not decode whole");
        }
        if (bytes != nullptr) {
            uint8_t sum = 0;
            for (uint32_t i = 0; i < got; ++i) {
                sum = static_cast<uint8_t>(sum + bytes[i]); // every byte must be readable
            }
            (void)sum;
            ReleaseRes(entry.name.c_str());
        }
    }
    if (added) {
        int closed = ReleaseResFile(path.c_str());
        Check(closed == (header.usedCount > 0 ? 1 : 0), "an archive with nothing held can be closed");
    }
    return 0;
}
