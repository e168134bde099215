// The tsbc command: compiles scene-script text to a compiled script, or
// decompiles one back to text.
//
//   tsbc IN.tss [-o OUT.TSB] [--sync TABLE]
//                                     compile (default output: IN with .TSB);
//                                     TABLE: the music's events for Sync lines
//   tsbc --decompile IN.TSB [-o OUT]  decompile (default: text on stdout)
//
// Exit status 0 on success; 1 with the errors on standard error otherwise,
// in which case no output file is written or changed.
#include "atomic_file.h"
#include "file_identity.h"
#include "read_file.h"
#include "sync_lines.h"
#include "tsbc.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: tsbc IN.tss [-o OUT.TSB] [--sync TABLE]\n"
                               "       tsbc --decompile IN.TSB [-o OUT.tss]\n"
                               "Compiles scene-script text to a compiled script, or decompiles one to text\n"
                               "(on standard output unless -o is given). TABLE is the music's sync table\n"
                               "(musicgen --sync) that the script's Sync lines place their keys on.\n";

// Returns 1 so that main can report an error and leave in one statement.
int Fail(const std::string& message)
{
    std::cerr << "tsbc: " << message << "\n";
    return 1;
}

} // namespace

// Arguments and the output path are checked before any file is read, and the output is written
// last, once the whole result is in memory. Keep that order: it is why bad input or a failed
// compile leaves an existing output file as it was.
int main(int argc, char** argv)
{
    bool decompile = false;
    std::string input, output, syncName;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--decompile" || arg == "-d") {
            decompile = true;
        } else if (arg == "-o") {
            // The next argument is taken as it stands, even when it starts with a dash. When -o is
            // given more than once, the last one counts.
            if (i + 1 >= argc) return Fail("-o needs a file name\n" + std::string(kUsage));
            output = argv[++i];
        } else if (arg == "--sync") {
            if (i + 1 >= argc) return Fail("--sync needs a file name\n" + std::string(kUsage));
            syncName = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            // A lone dash is not treated as an option and goes on to be taken as an input name.
            return Fail("unknown option " + arg + "\n" + kUsage);
        } else if (input.empty()) {
            input = arg;
        } else {
            return Fail("more than one input file\n" + std::string(kUsage));
        }
    }
    if (input.empty()) return Fail("no input file\n" + std::string(kUsage));
    if (decompile && !syncName.empty()) return Fail("--sync is for compiling, not --decompile");

    if (!decompile && output.empty()) output = std::filesystem::path(input).replace_extension(".TSB").string();
    // The sync table is an input as well, so the output is checked against it too when one is
    // given. A non-empty answer ends the run while the files are still unread.
    if (const std::string same = tool_files::OutputOverInput(output, syncName.empty()
                                                                         ? std::vector<std::string>{input}
                                                                         : std::vector<std::string>{input, syncName});
        !same.empty())
        return Fail(same);

    auto bytes = tool_files::ReadWholeFile(input);
    if (!bytes) return Fail("cannot read " + input + ": " + std::strerror(errno));

    if (decompile) {
        tsbc::DecompileResult result = tsbc::Decompile(*bytes);
        if (!result.Ok()) return Fail(input + ": " + result.error);
        if (output.empty()) {
            std::cout << result.text;
            // Text may still be in the stream's buffer. Without the flush, a full disk could go
            // unnoticed until after the exit status had been chosen.
            std::cout.flush();
            return std::cout ? 0 : Fail("cannot write standard output");
        }
        std::string error = tool_files::WriteFileAtomically(output,
                                                            {reinterpret_cast<const uint8_t*>(result.text.data()),
                                                             result.text.size()});
        return error.empty() ? 0 : Fail(error);
    }

    // Declared outside the if because Compile is given a pointer into it. Without --sync it stays
    // empty and that pointer is null.
    std::optional<tsbc::SyncTable> syncTable;
    if (!syncName.empty()) {
        auto table = tool_files::ReadWholeFile(syncName);
        if (!table) return Fail("cannot read " + syncName + ": " + std::strerror(errno));
        tsbc::SyncTableResult read = tsbc::ReadSyncTable(std::string_view(reinterpret_cast<const char*>(table->data()),
                                                                          table->size()),
                                                         syncName);
        if (!read.Ok()) return Fail(read.error);
        syncTable = std::move(read.table);
    }
    tsbc::CompileResult result = tsbc::Compile(std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                                bytes->size()),
                                               input, syncTable ? &*syncTable : nullptr);
    if (!result.Ok()) {
        // The whole list is printed, not just the first error, and without the prefix that Fail
        // adds.
        for (const std::string& error : result.errors) std::cerr << error << "\n";
        return 1;
    }
    // Reached only after a successful compile. An empty string from the writer means that the file
    // was written.
    std::string error = tool_files::WriteFileAtomically(output, result.bytes);
    return error.empty() ? 0 : Fail(error);
}
