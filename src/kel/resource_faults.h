// The one report of a resource file the engine cannot use: the file is
// missing, its archive entry is damaged, or its contents fail their check.
// Each ends the program through FatalError with a message that names the
// file, in the form of its kind:
//
//   kind      missing                            bad (FAULT)
//   mesh      Mesh file "NAME" not found         Bad mesh file "NAME": FAULT
//   material  Material file not found: "NAME"   Bad material file "NAME": FAULT
//   texture   Texture file not found: "NAME"     Bad texture file "NAME": FAULT
//   script    Error opening script file NAME     Bad script "NAME": FAULT
//
// A damaged entry or one the library had no memory for is told as a bad
// file whose fault says so. The text is built in a static buffer and a held
// resource is given back first, so the caller's frame owns nothing at that
// point: a shell whose FatalError leaves by longjmp (the fuzz targets) loses
// no memory.
#pragma once

#include "kel/held_resource.h"

enum class ResourceKind { Mesh, Material, Texture, Script };

// Why `resource` is not held; it must not be.
[[noreturn]] void ReportUnheldResource(ResourceKind kind, const HeldResource& resource);
// A file whose contents fail their check; the resource is given back first.
[[noreturn]] void ReportBadResource(ResourceKind kind, HeldResource& resource, const char* fault);
// The same for a file already given back.
[[noreturn]] void ReportBadResource(ResourceKind kind, const char* name, const char* fault);
// The fault text of a resource the library did not give.
const char* ResourceFaultText(ResourceFault fault);

// Fetches `name`, decodes it whole with its format's reader (`read(bytes,
// size, data, fault, faultSize)`: ReadMeshFile, ReadMaterialFile) and gives
// it back. A missing, damaged or broken file is reported as `kind`'s.
template <typename Data, typename Read>
void ReadResourceFile(ResourceKind kind, const char* name, Data* data, Read read)
{
    HeldResource resource(name);
    if (!resource.Held()) ReportUnheldResource(kind, resource);
    char fault[256];
    if (!read(resource.Bytes(), resource.Size(), data, fault, sizeof fault)) ReportBadResource(kind, resource, fault);
}
