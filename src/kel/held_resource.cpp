/*
 * Pairs a successful GetRes with one ReleaseRes, with non-null bytes_ as the held mark.
 */
#include "kel/held_resource.h"

#include "rpk/rpk.h"

#include <cerrno>

HeldResource::HeldResource(const char* name)
    : name_(name)
{
    // Otherwise an ENOMEM left by an earlier call could pass for this one's.
    errno = 0;
    bytes_ = static_cast<const uint8_t*>(GetRes(name, &size_));
    if (bytes_ != nullptr) {
        return;
    }
    size_ = 0;
    fault_ = errno == EBADMSG  ? ResourceFault::Damaged
             : errno == ENOMEM ? ResourceFault::NoMemory
                               : ResourceFault::NotFound;
}

void HeldResource::Release()
{
    // The destructor comes here again after an early Release.
    if (bytes_ != nullptr) {
        ReleaseRes(name_);
        bytes_ = nullptr;
        size_ = 0;
    }
}
