/*
 * Words the message for a resource the engine cannot use and ends the program with it through
 * FatalError. ReportUnheldResource handles a missing file itself; another fault goes through
 * ResourceFaultText to ReportBadResource, as does a file whose contents failed, once its resource
 * is released.
 */
#include "kel/resource_faults.h"

#include "kel/engine_shell.h"

#include <string>

namespace {

struct KindTexts {
    const char* missingBefore; // the missing message is missingBefore NAME missingAfter
    const char* missingAfter;
    const char* bad; // the bad message is bad "NAME": FAULT
};

const KindTexts& TextsOf(ResourceKind kind)
{
    // Indexed by the enum's value, so the rows must stay in the order of ResourceKind: Mesh,
    // Material, Texture, Script.
    static const KindTexts texts[] = {
        {"Mesh file \"", "\" not found", "Bad mesh file"},
        {"Material file not found: \"", "\"", "Bad material file"},
        {"Texture file not found: \"", "\"", "Bad texture file"},
        {"Error opening script file ", "", "Bad script"},
    };
    return texts[static_cast<int>(kind)];
}

} // namespace

const char* ResourceFaultText(ResourceFault fault)
{
    switch (fault) {
    case ResourceFault::None:
        return "held";
    case ResourceFault::NotFound:
        return "not found";
    case ResourceFault::Damaged:
        return "its archive entry is damaged (its stored bytes do not decode to its size)";
    case ResourceFault::NoMemory:
        return "out of memory for its bytes";
    }
    return "not readable";
}

void ReportBadResource(ResourceKind kind, const char* name, const char* fault)
{
    static std::string message;
    message = TextsOf(kind).bad;
    message += " \"";
    message += name;
    message += "\": ";
    message += fault;
    FatalError(message);
}

void ReportBadResource(ResourceKind kind, HeldResource& resource, const char* fault)
{
    // The name is read after this, so Release must leave it in place.
    resource.Release();
    ReportBadResource(kind, resource.Name(), fault);
}

void ReportUnheldResource(ResourceKind kind, const HeldResource& resource)
{
    if (resource.Fault() != ResourceFault::NotFound) {
        // This does not return, so the code below runs only for NotFound.
        ReportBadResource(kind, resource.Name(), ResourceFaultText(resource.Fault()));
    }
    static std::string message;
    const KindTexts& texts = TextsOf(kind);
    message = texts.missingBefore;
    message += resource.Name();
    message += texts.missingAfter;
    FatalError(message);
}
