// archive_location.h: where the program finds its resource archive.
//
// "tolvex.rpk" is looked for in the working folder first, then in the
// folder that holds the program itself. Without it every resource is read
// as a loose file, relative to the working folder.
#pragma once

#include <string>

inline constexpr const char* kArchiveName = "tolvex.rpk";

// The folder of the running program ("." when it cannot be told).
std::string ProgramFolder();
// The archive's path, or "" when neither folder holds one.
std::string FindDemoArchive();
