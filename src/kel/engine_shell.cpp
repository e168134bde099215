#include "engine_shell.h"

#include <cstdio>
#include <cstdlib>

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

void FatalError(const std::string& text)
{
    GetEngineShell().FatalError(text);
    std::exit(1); // a shell whose FatalError returned must not let the engine go on
}
