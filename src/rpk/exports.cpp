// The library's C exports (LZHuffData lives with the codec).
#include "rpk/res_manager.h"
#include "rpk/rpk.h"

extern "C" {

// Like the other exports here, forwards to the object TheResManager() returns and passes the
// result back unchanged; C linkage keeps the symbol names unmangled.
int AddResFile(const char* path)
{
    return TheResManager().AddResFile(path);
}

int ReleaseResFile(const char* name)
{
    return TheResManager().ReleaseResFile(name);
}

void* GetRes(const char* name, uint32_t* size)
{
    return TheResManager().GetRes(name, size);
}

int ReleaseRes(const char* name)
{
    return TheResManager().ReleaseRes(name);
}

int AddSearchPath(const char* path)
{
    return TheResManager().AddSearchPath(path);
}

int FreeSearchPath(const char* path)
{
    return TheResManager().FreeSearchPath(path);
}
}
