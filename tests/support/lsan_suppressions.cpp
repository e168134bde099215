// Leak-checker suppressions for test programs that start SDL: the D-Bus
// connection that its video and audio subsystems open keeps a buffer that the
// library never frees.
// Only the library's own allocation is named, so any leak of ours still shows.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
