/*
 * Finds the archive from the running executable's link and the working folder, with filesystem
 * queries that report errors instead of throwing.
 */
#include "archive_location.h"

#include <filesystem>
#include <system_error>

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

std::string InstalledDataFolder()
{
    // Folding is purely textual, so the folder need not exist.
    return (std::filesystem::path(ProgramFolder()) / TOLVEX_DATA_FROM_BIN).lexically_normal().string();
}

std::string FindDemoArchive()
{
    std::error_code error;
    // If the working folder cannot be read, its path is empty and the bare archive name is tried.
    for (const std::filesystem::path& folder : {std::filesystem::current_path(error),
             std::filesystem::path(ProgramFolder()), std::filesystem::path(InstalledDataFolder())}) {
        const std::filesystem::path archive = folder / kArchiveName;
        if (std::filesystem::is_regular_file(archive, error)) return archive.string();
    }
    return {};
}
