// ThreadSanitizer suppressions for this test program: races that Mesa's
// software rasteriser reports among its own threads and its own memory
// (a mutex it destroys while its worker thread last locked it). Only the
// driver's module is named, so a race on our memory still shows.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n";
}
