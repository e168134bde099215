// RunScript: loading, the run loop, skipped opcodes, the poll callback and
// the stop flag.
#include "script_fixture.h"

#include "archive_writer.h"
#include "rpk/rpk.h"

namespace {

using Bytes = ScriptBuilder::Bytes;

TEST_F(ScriptTest, EndInstructionStopsAtOnceWithoutPoll)
{
    SetScriptPoll(CountingPoll);
    ScriptBuilder script;
    script.RawCode({0x1B, 0x00, 0x00});
    script.CreateScene("after"); // never reached
    EXPECT_EQ(0, Run(script));
    EXPECT_EQ(0, polls);
    EXPECT_EQ(nullptr, FindScene("after"));
}

TEST_F(ScriptTest, EndOfCodeCountsAsEndInstruction)
{
    SetScriptPoll(CountingPoll);
    ScriptBuilder script;
    script.CreateScene("a").CreateScene("b");
    EXPECT_EQ(0, Run(script));
    EXPECT_EQ(2, polls);
    EXPECT_NE(nullptr, FindScene("a"));
    EXPECT_NE(nullptr, FindScene("b"));

    ScriptBuilder empty;
    EXPECT_EQ(0, Run(empty));
    EXPECT_EQ(2, polls);
}

// Opcode 8 with two words: the program counter moves 11 bytes. The words
// are an instruction of their own (CreateScene "wrong"), which shows a
// counter that moved only past the head.
TEST_F(ScriptTest, OpcodeWithoutHandlerIsSkippedByItsArgCount)
{
    SetScriptPoll(CountingPoll);
    ScriptBuilder script;
    const uint32_t wrong = script.String("wrong");
    // Bytes 04 00 01 | 00 00 00 00 | AA: CreateScene of offset 0, and a filler.
    script.Op(8, {0x00010004u, 0xAA000000u});
    script.CreateScene("right").End();
    ASSERT_EQ(0, wrong);
    EXPECT_EQ(0, Run(script));
    EXPECT_EQ(2, polls);
    EXPECT_NE(nullptr, FindScene("right"));
    EXPECT_EQ(nullptr, FindScene("wrong"));
}

// Every opcode without a handler here is passed over by its own argCount
// and still polls.
TEST_F(ScriptTest, SkippedOpcodes)
{
    const uint16_t skipped[] = {1, 2, 3, 8, 18, 19, 20, 41, 1000, 0xFFFF};
    for (uint16_t opcode : skipped) {
        SCOPED_TRACE(opcode);
        ResetScenes();
        polls = 0;
        SetScriptPoll(CountingPoll);
        ScriptBuilder script;
        const uint32_t bogus = 0xFFFFFF00u; // outside any block, were it read
        script.Op(opcode, {bogus, bogus, bogus}).OpWithCount(opcode, 0).CreateScene("next").End();
        EXPECT_EQ(0, Run(script));
        EXPECT_EQ(3, polls);
        EXPECT_NE(nullptr, FindScene("next"));
    }
}

// A handler reads its words at fixed places: more words than it needs are
// stepped over, fewer make it read the bytes that follow.
TEST_F(ScriptTest, HandlerWordsDoNotFollowArgCount)
{
    ScriptBuilder longer;
    longer.CreateScene("s").Op(5, {1200, 77}).Op(6, {1500}).End();
    EXPECT_EQ(0, Run(longer));
    ASSERT_NE(nullptr, targetScene);
    EXPECT_EQ(1200, targetScene->start);
    EXPECT_EQ(1500, targetScene->end);

    // 05 00 00 then 1B 00 00 00: SetSceneStart reads 0x1B, and the counter,
    // moved past the head only, meets the end instruction.
    ScriptBuilder shorter;
    shorter.OpWithCount(5, 0).RawCode({0x1B, 0x00, 0x00, 0x00});
    EXPECT_EQ(0, Run(shorter));
    EXPECT_EQ(27, targetScene->start);
}

TEST_F(ScriptTest, PollReturningOneStopsAfterOneInstruction)
{
    SetScriptPoll(StoppingPoll);
    ScriptBuilder script;
    script.CreateScene("first").CreateScene("second").End();
    EXPECT_EQ(1, Run(script));
    EXPECT_EQ(1, polls);
    EXPECT_NE(nullptr, FindScene("first"));
    EXPECT_EQ(nullptr, FindScene("second"));

    // Removed again, it is not called.
    SetScriptPoll(nullptr);
    polls = 0;
    EXPECT_EQ(0, Run(script));
    EXPECT_EQ(0, polls);
}

TEST_F(ScriptTest, StopFlag)
{
    ScriptBuilder script;
    script.CreateScene("first").CreateScene("second").End();

    // Raised before the script starts: nothing runs.
    RequestScriptStop(true);
    EXPECT_EQ(1, Run(script));
    EXPECT_EQ(nullptr, FindScene("first"));

    // Raised while it runs (here from the poll, as another thread would):
    // the script stops after the instruction under way.
    RequestScriptStop(false);
    SetScriptPoll([]() -> int32_t {
        ++polls;
        RequestScriptStop(true);
        return 0;
    });
    EXPECT_EQ(1, Run(script));
    EXPECT_EQ(1, polls);
    EXPECT_NE(nullptr, FindScene("first"));
    EXPECT_EQ(nullptr, FindScene("second"));

    // Cleared, scripts run to their end again.
    RequestScriptStop(false);
    SetScriptPoll(nullptr);
    ResetScenes();
    EXPECT_EQ(0, Run(script));
    EXPECT_NE(nullptr, FindScene("second"));
}

// The blocks come from where the header says, the reserved bytes after the
// data are zeros, and the resource is given back before the script runs.
TEST_F(ScriptTest, LoadsBlocksFromHeaderOffsets)
{
    ScriptBuilder script;
    script.gapBeforeCode = 5;
    script.gapBeforeData = 7;
    script.dataExtra = 16;
    script.workSize = 64;
    script.CreateScene("named");
    const uint32_t extra = script.DataSize(); // the first reserved byte
    script.Op(4, {extra}).End();
    EXPECT_EQ(0, Run(script));
    EXPECT_NE(nullptr, FindScene("named"));
    EXPECT_NE(nullptr, FindScene("")); // the reserved bytes read as an empty string

    uint32_t size = 0;
    ASSERT_NE(nullptr, GetRes(".\\test.TSB", &size)); // now held once, here
    EXPECT_EQ(0, RunScript(".\\test.TSB"));
    EXPECT_EQ(0, ReleaseRes(".\\test.TSB")); // the interpreter took its own reference back
}

TEST_F(ScriptTest, RunsScriptFromPackedArchive)
{
    ScriptBuilder script;
    script.CreateScene("packed").Op(5, {300}).End();
    const std::optional<Bytes> archive = BuildArchive({{".\\tolvex_p.TSB", script.Build()}}, true);
    ASSERT_TRUE(archive.has_value());
    PutFile(dir.Path("content.rpk"), *archive);
    ASSERT_EQ(1, AddResFile("content.rpk"));
    EXPECT_EQ(0, RunScript(".\\tolvex_p.TSB"));
    EXPECT_EQ(1, ReleaseResFile("content.rpk"));
    ASSERT_NE(nullptr, FindScene("packed"));
    EXPECT_EQ(300, FindScene("packed")->start);
}

TEST_F(ScriptTest, MissingScriptIsFatal)
{
    EXPECT_EXIT(RunScript(".\\nowhere.TSB"), ::testing::ExitedWithCode(1),
                Literal("Error opening script file .\\nowhere.TSB"));
}

} // namespace
