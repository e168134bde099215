// `kelc material` and the material half of `kelc dump`.
//
//   kelc material IN -o OUT [--name NEWMTL]
//
// IN is a material description (material_description.h), or, when its name
// ends in .mtl (any letter case), a Wavefront MTL file (mtl_import.h), of
// which --name picks one material. OUT is written whole or not at all.
// Errors go to standard error with exit status 1 (a description's as
// FILE:LINE: message); a wrong command line exits with status 2.
//
// `kelc dump FILE` takes FILE for a material file when it starts with the
// signature kelc writes (material_file.h) or its name ends in .mat (any
// letter case); every other file is dumped as a mesh file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int MaterialCommand(const std::vector<std::string>& args);

bool IsMaterialFileToDump(const std::string& path, const std::vector<uint8_t>& bytes);
// Prints the dump; the exit status.
int DumpMaterial(const std::string& path, const std::vector<uint8_t>& bytes);
