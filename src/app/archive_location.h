// archive_location.h: where the program finds its resource archive.
//
// "tolvex.rpk" is looked for in the working folder first, then in the
// folder that holds the program itself, then in the data folder of an
// installed copy (share/tolvex beside the program's bin/, found from where
// the program is, so the installation can be moved). Without it every
// resource is read as a loose file, relative to the working folder.
#pragma once

#include <string>

inline constexpr const char* kArchiveName = "tolvex.rpk";

// The folder of the running program ("." when it cannot be told).
std::string ProgramFolder();
// The data folder of an installed copy, from the program's folder.
std::string InstalledDataFolder();
// The archive's path, or "" when none of the folders holds one.
std::string FindDemoArchive();
