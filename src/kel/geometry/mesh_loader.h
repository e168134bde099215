// The mesh loader's fault reports, shared by the table's FindOrLoadMesh.
//
// Both end the program through FatalError with a message that names the file:
// `Bad mesh file "NAME": FAULT` and `Mesh file "NAME" not found`. The text is
// built in a static buffer, so the caller's frame owns nothing for it.
#pragma once

[[noreturn]] void MeshFileFault(const char* fileName, const char* fault);
[[noreturn]] void MeshFileMissing(const char* fileName);
