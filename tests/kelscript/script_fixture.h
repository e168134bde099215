// The interpreter's tests run scripts the way the program does: a file
// that the resource library finds on disk, in a fresh folder that is the
// current one, with fresh scene lists and no poll callback or stop request.
#pragma once

#include "kel/kel_base.h"
#include "kelscript/kelscript.h"
#include "script_builder.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Fatal errors leave as the program's do: the text on standard error and
// status 1.
class TestShell : public EngineShell {
public:
    [[noreturn]] void FatalError(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    int32_t WindowWidth() const override { return 640; }
    int32_t WindowHeight() const override { return 480; }
    int32_t GetClock() const override { return 0; }
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEngineShell(&shell);
        ResetScenes();
        SetScriptPoll(nullptr);
        RequestScriptStop(false);
        polls = 0;
    }
    void TearDown() override
    {
        SetScriptPoll(nullptr);
        RequestScriptStop(false);
        ResetScenes();
        SetEngineShell(nullptr);
    }

    // Writes the script as `file` and runs it under its Windows-style name.
    int32_t Run(const ScriptBuilder& script, const std::string& file = "test.TSB")
    {
        PutFile(dir.Path(file), script.Build());
        return RunScript((".\\" + file).c_str());
    }

    static int32_t CountingPoll()
    {
        ++polls;
        return 0;
    }
    static int32_t StoppingPoll()
    {
        ++polls;
        return 1;
    }

    static inline int polls = 0;
    TestShell shell;
    TempDir dir;
    ScopedCwd cwd{dir.Root()};
};

// `text` as a regular expression that matches exactly it.
inline std::string Literal(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}
