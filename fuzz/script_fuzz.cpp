// Compiled scripts: the input becomes a loose script file that RunScript
// loads and runs on fresh scene lists, mesh table and material table.
// Nothing is drawn, and no command a script can call touches GL.
//
// A broken script ends the program through FatalError. The shell installed
// here throws instead, and the exception is caught in this function. Unlike a
// longjmp, the throw unwinds the interpreter's frames, so the script's blocks
// and the message strings on the way are destroyed as usual. Every FatalError
// a script can reach is raised before the command that raises it has changed
// anything, except the mesh loader's, which may still hold the file it was
// reading; the scene lists and tables are emptied for every input anyway.
//
// Beyond not crashing (with AddressSanitizer watching that no string or
// record read leaves the script's data block), the interpreter's promises are
// checked against a model of its checks written out here, which walks the
// file as the interpreter does without running a command:
//   - a file the model finds broken before any instruction is refused with
//     `Bad script "NAME": ` before anything runs;
//   - otherwise the script runs instruction by instruction (the poll callback
//     counts them) up to the first instruction the model finds broken, and
//     that one is refused with a message naming its code offset and opcode;
//   - a script the model finds sound runs to its end and returns 0, unless a
//     command refuses its content first (an unknown object type, a missing
//     object, a message an object turns down), which happens at an
//     instruction before any broken one and names that instruction's place.
#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "kelscript/opcode_table.h"
#include "rpk/rpk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Refusal {
    std::string text;
};

class ThrowingShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override { throw Refusal{text}; }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return 0; }
};

ThrowingShell shell;

void Check(bool promise, const char* what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

uint32_t Word(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// What the model expects of one file.
struct Expectation {
    bool fileBroken = false;        // refused while loading
    bool instructionBroken = false; // refused at instruction `instructions`
    uint32_t instructions = 0;      // instructions before the end or the broken one
    uint32_t brokenOffset = 0;      // code offset of the broken instruction
    uint64_t reserved = 0;          // bytes of extra data and work block
    uint64_t messages = 0;          // messages the record arrays send
    std::vector<uint32_t> offsets;  // code offset of each instruction that passes
    int32_t brokenOpcode = -1;      // -1: its head runs past the code
    // AddSearchPath instructions: their index among the instructions, the path.
    std::vector<std::pair<uint32_t, std::string>> searchPaths;
};

// The script's own checks, written out independently of the interpreter.
Expectation Model(const uint8_t* file, size_t size)
{
    Expectation e;
    if (size < kScriptHeaderSize) {
        e.fileBroken = true;
        return e;
    }
    const uint64_t body = size - kScriptHeaderSize;
    const uint32_t codeSize = Word(file + kHeaderCodeSize);
    const uint32_t dataSize = Word(file + kHeaderDataSize);
    const uint64_t dataBlock = static_cast<uint64_t>(dataSize) + Word(file + kHeaderDataExtra);
    const uint32_t codeOffset = Word(file + kHeaderCodeOffset);
    const uint32_t dataOffset = Word(file + kHeaderDataOffset);
    if (uint64_t{codeOffset} + codeSize > body || uint64_t{dataOffset} + dataSize > body || dataBlock > 0xFFFFFFFFu) {
        e.fileBroken = true;
        return e;
    }
    e.reserved = dataBlock - dataSize + Word(file + kHeaderWorkSize);
    const uint8_t* code = file + kScriptHeaderSize + codeOffset;
    const uint8_t* data = file + kScriptHeaderSize + dataOffset;

    // The bytes after the stored data are zero: a string that reaches them
    // ends there.
    auto stringFits = [&](uint32_t at) {
        if (at >= dataBlock) return false;
        return at >= dataSize || dataBlock > dataSize || std::memchr(data + at, 0, dataSize - at) != nullptr;
    };
    auto text = [&](uint32_t at) {
        if (at >= dataSize) return std::string();
        const auto* start = reinterpret_cast<const char*>(data + at);
        return std::string(start, strnlen(start, dataSize - at));
    };

    uint32_t pc = 0;
    while (pc != codeSize) {
        auto broken = [&](int32_t opcode) {
            e.instructionBroken = true;
            e.brokenOffset = pc;
            e.brokenOpcode = opcode;
            return e;
        };
        if (codeSize - pc < 3) return broken(-1);
        const auto opcode = static_cast<uint16_t>(code[pc] | code[pc + 1] << 8);
        if (opcode == kOpEnd) return e;
        const std::optional<OpcodeInfo> info = FindOpcode(opcode);
        const uint32_t words = info ? std::max<uint32_t>(code[pc + 2], info->wordCount) : code[pc + 2];
        if (codeSize - pc - 3 < 4 * words) return broken(opcode);
        if (info) {
            uint32_t w[4] = {};
            for (int i = 0; i < info->wordCount; ++i) w[i] = Word(code + pc + 3 + 4 * i);
            for (int i = 0; i < info->wordCount; ++i) {
                if (info->args[i] == ArgKind::kString && !stringFits(w[i])) return broken(opcode);
                if (info->args[i] == ArgKind::kRecord && w[i] > dataBlock) return broken(opcode);
            }
            if (opcode == 0) {
                const auto count = static_cast<int32_t>(w[0]);
                const int64_t first = static_cast<int32_t>(w[1]);
                const int64_t stride = static_cast<int32_t>(w[2]);
                // The records run in a straight line: the first and the last
                // are the ones that can lie outside.
                const int64_t last = first + (static_cast<int64_t>(count) - 1) * stride;
                const auto outside = [&](int64_t at) { return at < 0 || at > static_cast<int64_t>(dataBlock); };
                if (count > 0 && (outside(first) || outside(last))) return broken(opcode);
                e.messages += count > 0 ? static_cast<uint64_t>(count) : 0;
            }
            if (opcode == 39) e.searchPaths.emplace_back(e.instructions, text(w[0]));
        }
        ++e.instructions;
        e.offsets.push_back(pc);
        pc += 3 + 4 * uint32_t{code[pc + 2]};
    }
    return e;
}

// Instructions finished, counted by the poll callback.
uint32_t finished = 0;

int32_t CountingPoll()
{
    ++finished;
    return 0;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
}

// A folder of its own for the input files. It is not made the current
// folder: libFuzzer reads and writes its corpus by the paths it was given.
const std::string& OwnFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/script-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            std::abort();
        }
        return std::string(name);
    }();
    // Registered once the name exists, so it runs before the name is destroyed.
    static const bool removedAtExit = std::atexit([] { rmdir(folder.c_str()); }) == 0;
    (void)removedAtExit;
    return folder;
}

bool StartsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Expectation expected = Model(data, size);
    // The loader reserves the extra data and the work block that the header
    // asks for, up to 8 GiB of memory that stays untouched unless a command
    // reads it. libFuzzer counts such a reservation as running out of memory,
    // so a script that would load with more than 1 MiB of them is not run.
    // Likewise a record array can send a message two billion times, which
    // takes minutes; scripts whose arrays send more than 4096 are not run.
    if (!expected.fileBroken && (expected.reserved > (uint64_t{1} << 20) || expected.messages > 4096)) {
        return -1;
    }

    // A new name for every input: a block that a refused mesh load still
    // holds must not stand in for the next input's file.
    static uint64_t inputs = 0;
    const std::string name = OwnFolder() + "/s" + std::to_string(inputs++) + ".TSB";
    WriteFile(name, data, size);

    SetEngineShell(&shell);
    ResetScenes();
    ResetMeshes();
    ResetMaterials();
    SetScriptPoll(CountingPoll);
    RequestScriptStop(false);
    finished = 0;

    const std::string bad = "Bad script \"" + name + "\": ";
    try {
        const int32_t result = RunScript(name.c_str());
        Check(result == 0, "a script nobody stops returns 0");
        Check(!expected.fileBroken && !expected.instructionBroken, "a broken script is refused");
        Check(finished == expected.instructions, "a sound script runs every instruction before its end");
    } catch (const Refusal& refusal) {
        const std::string& text = refusal.text;
        if (expected.fileBroken) {
            Check(StartsWith(text, bad), "a broken file is refused as a bad script");
            Check(finished == 0, "a broken file runs no instruction");
        } else if (StartsWith(text, bad) && text.find(" refuses") == std::string::npos) {
            std::string where = "instruction at offset " + std::to_string(expected.brokenOffset);
            where += expected.brokenOpcode < 0 ? std::string(" runs past the end of the code")
                                               : " (opcode " + std::to_string(expected.brokenOpcode) + ")";
            Check(expected.instructionBroken, "only a broken instruction is refused as one");
            Check(finished == expected.instructions, "every instruction before the broken one runs");
            Check(text.find(where) != std::string::npos, "the refusal names the broken instruction");
        } else {
            // A command turned down the script's content, before any broken
            // instruction was reached; unless the script's own message says
            // so, the place of that instruction follows the text.
            Check(!expected.instructionBroken || finished < expected.instructions,
                  "content is refused only at an instruction that passed its checks");
            if (!StartsWith(text, bad) && finished < expected.offsets.size()) {
                const std::string place = " (script \"" + name + "\", instruction at offset " +
                                          std::to_string(expected.offsets[finished]) + ")";
                Check(text.size() >= place.size() && text.compare(text.size() - place.size(), place.size(), place) == 0,
                      "a content error names the script and the instruction");
            }
        }
    }

    // Put back what the script changed outside the scene lists and tables.
    // Every executed AddSearchPath is undone once; a FreeSearchPath of a
    // path nobody holds does nothing.
    for (const auto& [index, path] : expected.searchPaths) {
        if (index < finished) FreeSearchPath(path.c_str());
    }
    while (ReleaseRes(name.c_str()) > 0) {
    }
    unlink(name.c_str());
    SetScriptPoll(nullptr);
    ResetScenes();
    ResetMeshes();
    ResetMaterials();
    SetEngineShell(nullptr);
    return 0;
}
