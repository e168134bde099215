// HeldResource: one reference to a resource of the library, given back when
// the holder goes, however its frame is left. A shell whose FatalError
// throws (the play mode's) unwinds through the loaders: a reference kept by
// a plain ReleaseRes at the end of the frame would stay held, and the
// library would hand out the same stale bytes for that name from then on,
// even once the file is mended. A shell that leaves by longjmp skips this,
// as it skips every destructor.
#pragma once

#include "rpk.h"

class HeldResource {
public:
    explicit HeldResource(const char* name) : name_(name) {}
    ~HeldResource() { ReleaseRes(name_); }
    HeldResource(const HeldResource&) = delete;
    HeldResource& operator=(const HeldResource&) = delete;

private:
    const char* name_;
};
