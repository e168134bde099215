// Leak-checker suppressions for the GL test program: the D-Bus connection that
// SDL's video subsystem opens keeps a buffer that the library never frees.
// Only the library's own allocation is named, so any leak of ours still shows.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
