// musicgen: writes the demo's music module, and renders it to a WAV file
// with a report of its levels.
#include "atomic_file.h"
#include "file_identity.h"
#include "it_module.h"
#include "level_report.h"
#include "module_render.h"
#include "read_file.h"
#include "song.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kRenderRate = 44100;

int Usage()
{
    std::fputs("usage: musicgen OUT.it [--sync OUT.txt]\n"
               "       musicgen --render IN.it OUT.wav [--levels FILE]\n",
               stderr);
    // Wrong arguments exit with 2, so a script can tell them from a failed run, which exits with
    // 1.
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "musicgen: %s\n", message.c_str());
    return 1;
}

// Returns 0 or the status of Fail, so a caller can test it and pass it straight on.
int Write(const std::string& path, std::span<const uint8_t> bytes)
{
    std::string error = tool_files::WriteFileAtomically(path, bytes);
    return error.empty() ? 0 : Fail(error);
}

// The module, and beside it (when asked) the table of its events that the
// content scripts' pulses and flashes follow.
int Generate(const std::string& out, const std::string& sync)
{
    it_module::Module song = musicgen::ComposeSong();
    std::string problem = it_module::CheckModule(song);
    // Has to come before WriteModule, which narrows values to the format's field sizes without
    // checking them.
    if (!problem.empty()) return Fail("the composed module is not valid: " + problem);
    if (int status = Write(out, it_module::WriteModule(song))) return status;
    if (sync.empty()) return 0;
    // Taken from the same `song` that was just written, so the table and the module agree.
    const std::string text = musicgen::SyncTableText(musicgen::SyncEvents(song));
    return Write(sync, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

int Render(const std::string& in, const std::string& wav, const std::string& levels)
{
    // Both outputs are compared with the input before anything is read or rendered, so a clash
    // ends the run with no file written. An empty `levels` means standard output and is skipped.
    for (const std::string& out : {wav, levels}) {
        if (out.empty()) continue;
        std::string clash = tool_files::OutputOverInput(out, {in});
        if (!clash.empty()) return Fail(clash);
    }
    auto bytes = tool_files::ReadWholeFile(in);
    if (!bytes) return Fail(in + ": " + std::strerror(errno));
    std::string error;
    auto module = musicgen::PlayedModule::Open(*bytes, error);
    if (!module) return Fail(in + ": " + error);
    musicgen::Rendering r = module->Render(kRenderRate);
    if (int status = Write(wav, musicgen::WavFile(r))) return status;
    // Comes after Render because the report seeks in the module; the finished rendering is not
    // affected.
    std::string report = musicgen::LevelReport(*module, r);
    if (levels.empty()) {
        std::fputs(report.c_str(), stdout);
        return 0;
    }
    return Write(levels, {reinterpret_cast<const uint8_t*>(report.data()), report.size()});
}

} // namespace

int main(int argc, char** argv)
{
    // The test for '-' keeps a mistyped option from being taken as the output file's name.
    if (argc == 2 && argv[1][0] != '-') return Generate(argv[1], "");
    if (argc == 4 && argv[1][0] != '-' && std::string_view(argv[2]) == "--sync") return Generate(argv[1], argv[3]);
    // Four arguments are without --levels and six with it; five fall through to the usage text.
    if ((argc == 4 || argc == 6) && std::string_view(argv[1]) == "--render") {
        std::string levels;
        if (argc == 6) {
            if (std::string_view(argv[4]) != "--levels") return Usage();
            levels = argv[5];
        }
        return Render(argv[2], argv[3], levels);
    }
    return Usage();
}
