// Windows file names on a POSIX file system.
//
// Resource and script names are written the Windows way (".\tolvex_a.TSB",
// "Data\Ship.MESH") and were matched by a file system that ignores letter
// case. ResolveWindowsPath turns such a name into a path that open() finds:
//   - every backslash becomes a slash (so ".\" is the current folder);
//   - a path that exists exactly as written is returned as it is;
//   - otherwise it is walked component by component from "/" (absolute
//     names) or the current folder (relative names); a component that does
//     not exist as written is replaced by an entry of its folder whose name
//     equals it with ASCII letters A-Z folded (folders must match folders);
//     among several such entries the smallest name in byte order wins, so
//     the choice does not depend on directory order;
//   - from the first component that has no match on, the rest of the name is
//     kept as given. A file that is about to be created therefore gets its
//     folders resolved and keeps its own name, unless a file of that name in
//     another case already exists, which is then the one used, as on Windows.
//
// Only names are changed: nothing is created, and the result may name
// nothing (the open that follows then fails). Not handled: drive letters,
// UNC names, Windows' trimming of trailing dots and spaces.
#pragma once

#include <string>

// Returns the POSIX path for the Windows-style `name`; "" for a null name.
std::string ResolveWindowsPath(const char* name);
