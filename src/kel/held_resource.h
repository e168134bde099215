// HeldResource: one resource of the resource library (rpk.h), taken with
// GetRes when it is made and given back with ReleaseRes when it goes (or at
// Release), for every loader of the engine and the script reader.
//
// When the library gives nothing, Fault says why, from what GetRes leaves in
// errno: the name is not found, or its archive entry is damaged (packed data
// that does not decode to its size), or the memory for it ran out. The
// loaders report it through ReportUnheldResource (resource_faults.h), so a
// damaged entry is never told as a missing one.
//
// The bytes belong to the library: read-only, and only while held. One
// thread at a time, as the library itself.
#pragma once

#include <cstdint>

enum class ResourceFault {
    None,     // held
    NotFound, // no archive entry and no file of that name
    Damaged,  // an archive entry whose stored bytes do not give its size
    NoMemory, // the library could not allocate its block
};

class HeldResource {
public:
    // `name` must outlive this (the loaders' names do).
    explicit HeldResource(const char* name);
    ~HeldResource() { Release(); }
    HeldResource(const HeldResource&) = delete;
    HeldResource& operator=(const HeldResource&) = delete;

    bool Held() const { return bytes_ != nullptr; }
    const uint8_t* Bytes() const { return bytes_; }
    uint32_t Size() const { return size_; }
    const char* Name() const { return name_; }
    ResourceFault Fault() const { return fault_; }

    // Gives the resource back now; the bytes are gone after it.
    void Release();

private:
    const char* name_;
    const uint8_t* bytes_ = nullptr;
    uint32_t size_ = 0;
    ResourceFault fault_ = ResourceFault::None;
};
