// Fetching a mesh file for the loaders: the one path from the resource's
// bytes to a MeshFileData, shared by FindOrLoadMesh and IndexedMesh's load.
#pragma once

struct MeshFileData;

// The mesh file `fileName`, fetched from the resource library, checked and
// decoded whole by ReadMeshFile (the reader kelc and the fuzzers use) and
// given back. A missing, damaged or broken file, and one whose type is
// neither indexed (1) nor flat mirror (2), end the program through
// resource_faults.h's report.
//
// The result lives in a record of the calling thread, valid until its next
// FetchMeshFile: a FatalError that leaves by longjmp (the fuzz target) then
// loses nothing, and its tables' storage serves the next file.
const MeshFileData& FetchMeshFile(const char* fileName);
