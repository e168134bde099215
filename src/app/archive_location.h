// archive_location.h: where the program finds its resource archive, and
// whether the archive found can serve.
//
// "tolvex.rpk" is looked for in the working folder first, then in the
// folder that holds the program itself, then in the data folder of an
// installed copy (share/tolvex beside the program's bin/, found from where
// the program is, so the installation can be moved). A folder of that name
// is not the archive and is passed over; anything else of that name is
// taken, also when its state cannot be read, so that an archive that
// cannot be opened is reported rather than silently passed over. Without
// any, every resource is read as a loose file, relative to the working
// folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* kArchiveName = "tolvex.rpk";

// The folder of the running program ("." when it cannot be told).
std::string ProgramFolder();
// The data folder of an installed copy, from the program's folder.
std::string InstalledDataFolder();
// The archive's path in the first of `folders` that has one as above, or "".
std::string FindArchiveIn(const std::vector<std::filesystem::path>& folders);
// FindArchiveIn the working folder, the program's and the installed data folder.
std::string FindDemoArchive();
// What keeps the archive at `path` from serving, as a message that names it:
// `The archive "PATH" cannot be opened: REASON` (the system's reason), `...
// is not an archive: ...`, `... is damaged: N of M records left out`; ""
// when it is sound.
std::string ArchiveProblem(const std::string& path);
