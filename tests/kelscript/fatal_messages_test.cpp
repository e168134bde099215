// Content errors met while a script runs name the script and the
// instruction after the text their Part gives; bytes of names that are not
// printable are shown escaped.
#include "script_fixture.h"

#include "kelscript/script_commands.h"

namespace {

using FatalMessagesTest = ScriptTest;

// `text` and the place of the instruction at `offset` in .\test.TSB, as the
// whole of standard error.
std::string AtOffset(const std::string& text, uint32_t offset)
{
    return "^" + Literal(text + " (script \".\\test.TSB\", instruction at offset " + std::to_string(offset) + ")") +
           "\n$";
}

TEST_F(FatalMessagesTest, ErrorsInAScriptNameItAndTheInstruction)
{
    struct Case {
        const char* name;
        ScriptBuilder script;
        std::string message;
    };
    std::vector<Case> cases;
    {
        // CreateScene takes 7 bytes, AddObject 11.
        ScriptBuilder s;
        s.CreateScene("s").AddObject(9, "odd").End();
        cases.push_back(
            {"unknown object type", s, AtOffset("CreateObject: undefined object type: 9, object \"odd\"", 7)});
    }
    {
        ScriptBuilder s;
        s.CreateScene("s").AddObject(0, "o").Op(12, {2000, s.Words({0, 99})}).End();
        cases.push_back({"controller type", s, AtOffset("Wrong controller type: 99", 18)});
    }
    {
        ScriptBuilder s;
        s.Op(29, {s.String("glass.mat")}).End();
        cases.push_back({"material file", s, AtOffset("Material file not found: \"glass.mat\"", 0)});
    }
    {
        // Control bytes and bytes that are not UTF-8 are escaped; UTF-8 and
        // backslashes are kept.
        ScriptBuilder s;
        s.Op(29, {s.String("a\x01"
                           "b\xFF"
                           "c\n\xC3\xA9.\\x")})
            .End();
        cases.push_back({"escaped", s, AtOffset("Material file not found: \"a\\x01b\\xFFc\\x0A\xC3\xA9.\\x\"", 0)});
    }
    {
        ScriptBuilder s;
        s.CreateScene("s").AddObject(3, "ball").Op(17, {4000, s.String("gone.mesh")}).End();
        cases.push_back({"mesh file", s, AtOffset("Mesh file \"gone.mesh\" not found", 18)});
    }
    {
        // The script's own checks name the instruction themselves, once.
        ScriptBuilder s;
        s.CreateScene("s").Op(4, {5000}).End();
        cases.push_back(
            {"broken script", s,
             "^" +
                 Literal("Bad script \".\\test.TSB\": instruction at offset 7 (opcode 4) names data offset 5000 "
                         "outside the data block of 2 bytes") +
                 "\n$"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(Run(c.script), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(FatalMessagesTest, ErrorsAfterTheScriptEndedNameNoScript)
{
    ScriptBuilder s;
    s.CreateScene("s").AddObject(0, "o").End();
    ASSERT_EQ(0, Run(s));
    EXPECT_EXIT(kelscript::SelectObject("elsewhere"), ::testing::ExitedWithCode(1), "^object elsewhere not found\n$");
}

// A shell may leave FatalError by throwing (the script fuzz target does);
// the script's place must not outlive the script then.
TEST_F(FatalMessagesTest, AScriptLeftByAThrowNamesNoScriptAfterwards)
{
    struct Thrown {};
    class ThrowingShell final : public TestShell {
    public:
        [[noreturn]] void FatalError(const std::string&) override { throw Thrown{}; }
    } throwing;
    SetEngineShell(&throwing);
    ScriptBuilder s;
    s.CreateScene("s").AddObject(9, "odd").End();
    EXPECT_THROW(Run(s), Thrown);
    SetEngineShell(&shell);
    EXPECT_EXIT(kelscript::SelectObject("elsewhere"), ::testing::ExitedWithCode(1), "^object elsewhere not found\n$");
}

} // namespace
