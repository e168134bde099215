/*
 * Finds the demo's archive and says in words why a found one cannot serve. The search tries the
 * working folder, the program's, then the installed data folder, and the first candidate wins. The
 * check goes from file status through a plain open and the header to the whole directory. An empty
 * string means nothing found from the search, but no problem from the check.
 */
#include "app/archive_location.h"

#include "rpk/archive_format.h"
#include "stream/win32_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

std::string ProgramFolder()
{
    // The link names the running executable whatever the working folder; if it cannot be read, "."
    // stands in.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

std::string InstalledDataFolder()
{
    // Parent steps are folded by text alone, so the folder need not exist.
    return (fs::path(ProgramFolder()) / TOLVEX_DATA_FROM_BIN).lexically_normal().string();
}

std::string FindArchiveIn(const std::vector<fs::path>& folders)
{
    for (const fs::path& folder : folders) {
        const fs::path archive = folder / kArchiveName;
        std::error_code error;
        const fs::file_type type = fs::status(archive, error).type();
        // A file whose status cannot be read, for want of permission say, is still returned, so
        // that ArchiveProblem can give the reason.
        if (type == fs::file_type::not_found || type == fs::file_type::directory) continue;
        return archive.string();
    }
    return {};
}

std::string FindDemoArchive()
{
    std::error_code error;
    return FindArchiveIn({fs::current_path(error), fs::path(ProgramFolder()), fs::path(InstalledDataFolder())});
}

std::string ArchiveProblem(const std::string& path)
{
    const std::string named = "The archive \"" + path + "\" ";
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return named + "cannot be opened: " + error.message();
    // Opening a FIFO or a device could wait for ever or read what is not a file.
    if (!fs::is_regular_file(status)) return named + "cannot be opened: it is not a file";
    // The system's reason, which the stream does not keep.
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) return named + "cannot be opened: " + std::strerror(errno);
    ::close(probe);

    Win32Stream stream;
    if (stream.Open(path.c_str(), "rb", 10) == 0) return named + "cannot be opened";
    ArchiveHeader header;
    if (!ReadArchiveHeader(stream, header)) {
        return named + "is not an archive: it is shorter than the " + std::to_string(kArchiveHeaderSize) +
               "-byte header";
    }
    // Counts the entries reported to the listener: with usedCount 10 and 8 reported, the text says
    // 2 of 10.
    uint32_t listed = 0;
    ArchiveListener listener;
    listener.entry = [&](const EntryRecord&, const char*) { ++listed; };
    ReadArchiveDirectory(stream, header, listener);
    if (listed < header.usedCount) {
        return named + "is damaged: " + std::to_string(header.usedCount - listed) + " of " +
               std::to_string(header.usedCount) + " records left out";
    }
    return {};
}
