#include "kel/engine_shell.h"

#include "kel/message_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What runs the engine when nobody installed a shell: tests and tools.
class BuiltInShell final : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        std::exit(1);
    }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return 0; }
};

BuiltInShell builtInShell;
EngineShell* installedShell = nullptr;

} // namespace

void SetEngineShell(EngineShell* shell)
{
    installedShell = shell;
}

EngineShell& GetEngineShell()
{
    return installedShell != nullptr ? *installedShell : builtInShell;
}

namespace {

thread_local const ScriptPlace* runningPlace = nullptr;

[[noreturn]] void Report(const std::string& text, const ScriptPlace* place)
{
    // Built in storage that outlives the call: a shell that leaves by
    // longjmp (the fuzz targets) loses nothing.
    thread_local std::string message;
    message = EscapeForMessage(text);
    if (place != nullptr) {
        message += " (script \"";
        message += EscapeForMessage(place->script);
        message += "\", instruction at offset ";
        message += std::to_string(place->offset);
        message += ')';
    }
    GetEngineShell().FatalError(message);
    std::exit(1); // a shell whose FatalError returned must not let the engine go on
}

} // namespace

void FatalError(const std::string& text)
{
    Report(text, runningPlace);
}

void FatalErrorWithoutPlace(const std::string& text)
{
    Report(text, nullptr);
}

const ScriptPlace* SetScriptPlace(const ScriptPlace* place)
{
    const ScriptPlace* previous = runningPlace;
    runningPlace = place;
    return previous;
}
