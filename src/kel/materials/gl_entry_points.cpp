// Run-time GL entry points; see gl_entry_points.h.
#include "kel/materials/gl_entry_points.h"

#include <atomic>

namespace {

std::atomic<GLProcLookup> lookup{nullptr};
std::atomic<CompressedTexImage2DProc> compressedTexImage2D{nullptr};
bool compressedMissing = false;

} // namespace

void SetGLProcLookup(GLProcLookup proc)
{
    lookup.store(proc, std::memory_order_release);
}

void QueryGLEntryPoints()
{
    const GLProcLookup find = lookup.load(std::memory_order_acquire);
    if (find == nullptr || compressedMissing) {
        return;
    }
    // The driver hands out the address as a plain pointer; converting it to
    // the function's own type is how every GL loader does it.
    const auto proc = reinterpret_cast<CompressedTexImage2DProc>(find("glCompressedTexImage2D"));
    compressedTexImage2D.store(proc, std::memory_order_release);
    compressedMissing = proc == nullptr;
}

CompressedTexImage2DProc CompressedTexImage2D()
{
    return compressedTexImage2D.load(std::memory_order_acquire);
}

void ResetGLEntryPoints()
{
    compressedTexImage2D.store(nullptr, std::memory_order_release);
    compressedMissing = false;
}
