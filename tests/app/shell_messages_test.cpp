// The frame step's message handling on SDL's event queue (no display).
#include "app/clock.h"
#include "app/loading.h"
#include "app/render_window.h"
#include "kelscript/kelscript.h"
#include "platform/quit_signals.h"
#include "platform/window_messages.h"

#include "../kelscript/script_builder.h"
#include "temp_dir.h"
#include "timeline_fixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Adds to the timeline fixture a message queue that starts empty and ShellKeyProc as the window
// procedure. TearDown undoes this in reverse order, so the queue is gone before the scenes are
// reset.
class ShellMessagesTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        // The queue needs no display. With one named, SDL also opens the
        // session bus, whose library keeps an allocation to the end of the
        // process (a leak report under the sanitizers).
        if (const char* display = std::getenv("DISPLAY")) savedDisplay = display;
        // The value is copied above because getenv's pointer need not stay valid once the variable
        // is removed. TearDown puts back only a non-empty value.
        unsetenv("DISPLAY");
        ASSERT_TRUE(InitMessageQueue());
        WindowMessage stale;
        // A quit left in the queue would end a test's first FrameStep. The loop relies on each
        // successful peek also removing its message.
        while (PeekWindowMessage(&stale)) {
        }
        SetUserWindowProc(ShellKeyProc);
    }
    void TearDown() override
    {
        SetUserWindowProc(nullptr);
        QuitMessageQueue();
        if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
        TimelineTest::TearDown();
    }
    // Takes one message off the queue, so asking twice does not give the same answer. A message of
    // another kind at the front gives false and is lost too.
    static bool QuitWaiting()
    {
        WindowMessage m;
        return PeekWindowMessage(&m) && m.kind == MessageKind::kQuit;
    }
    std::string savedDisplay;
};

TEST_F(ShellMessagesTest, AQuitMessageEndsTheFrameStepBeforeAnythingElse)
{
    BuiltScene s = Make("scene", 0, 1000);
    WriteClock(10);
    PostQuitMessage();
    // The clock at 10 lies inside the scene's window, so a timeline frame would have selected the
    // scene and run 10 updates. No update and no current scene show that the step returned before
    // that.
    EXPECT_EQ(FrameStep(), 1);
    EXPECT_EQ(s.counter->updates, 0);
    EXPECT_EQ(currentScene, nullptr);
}

TEST_F(ShellMessagesTest, WithoutMessagesAndScenesTheFrameStepGoesOn)
{
    EXPECT_EQ(FrameStep(), 0);
    EXPECT_EQ(currentScene, nullptr);
}

TEST_F(ShellMessagesTest, CloseQuitAndEscapePostAQuitMessage)
{
    const WindowMessage cases[] = {
        {MessageKind::kClose, 0},
        {MessageKind::kQuit, 0},
        {MessageKind::kKeyDown, kKeyEscape},
    };
    // QuitWaiting removes the quit that each case posted, so the next case cannot pass on an old
    // one.
    for (const WindowMessage& m : cases) {
        SCOPED_TRACE(static_cast<int>(m.kind));
        EXPECT_EQ(RenderWindowProc(nullptr, m), 0);
        EXPECT_TRUE(QuitWaiting());
    }
    // Neither a maximise request nor another key quits.
    EXPECT_EQ(RenderWindowProc(nullptr, {MessageKind::kMaximize, 0}), 0);
    EXPECT_EQ(RenderWindowProc(nullptr, {MessageKind::kKeyDown, 'a'}), 0);
    EXPECT_FALSE(QuitWaiting());
}

TEST_F(ShellMessagesTest, SpaceTogglesTheClock)
{
    WriteClock(42);
    ASSERT_EQ(IsClockRunning(), 0);
    EXPECT_EQ(RenderWindowProc(nullptr, {MessageKind::kKeyDown, kKeySpace}), 0);
    EXPECT_EQ(IsClockRunning(), 1);
    EXPECT_EQ(RenderWindowProc(nullptr, {MessageKind::kKeyDown, kKeySpace}), 0);
    EXPECT_EQ(IsClockRunning(), 0);
    EXPECT_EQ(GetClock(), 42) << "pause and resume keep the tick";
    EXPECT_FALSE(QuitWaiting());
}

TEST_F(ShellMessagesTest, SigintAndSigtermAskToQuitAsEscapeDoes)
{
    InstallQuitSignals();
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // raise returns only after the handler has run, so the request is already made when
        // FrameStep looks for it.
        ASSERT_EQ(std::raise(signal), 0) << "the process survives the signal";
        EXPECT_EQ(FrameStep(), 1);
        EXPECT_EQ(FrameStep(), 0) << "one signal, one quit";
    }
    // Two signals before the queue is read still make one quit.
    std::raise(SIGINT);
    std::raise(SIGTERM);
    EXPECT_EQ(FrameStep(), 1);
    EXPECT_EQ(FrameStep(), 0);
}

TEST(LoadingPumpTest, TwentyFourCallsGiveExactlyTwoFrameStepTurns)
{
    int32_t counter = 0;
    std::vector<int> turns;
    for (int call = 1; call <= 24; ++call) {
        if (PumpTurnDue(&counter)) turns.push_back(call);
    }
    // The due call sets the count back to 0, so the second turn needs another full 12 calls.
    EXPECT_EQ(turns, (std::vector<int>{12, 24}));
    EXPECT_EQ(counter, 0) << "the count starts again after a frame step";
}

TEST_F(ShellMessagesTest, AQuitMetByThePumpsFrameStepStopsTheScriptAfterItsTwelfthInstruction)
{
    // CreateScene, then SetSceneStart 2, 3, ... 30: the scene's start tells
    // the last instruction that ran.
    TempDir dir;
    ScriptBuilder script;
    script.Op(4, {script.String("counted")});
    // Instruction k sets the start to k, and the CreateScene before them is instruction 1. A final
    // start of 12 therefore means that exactly 12 instructions ran.
    for (uint32_t k = 2; k <= 30; ++k) script.Op(5, {k});
    script.Op(kOpEnd);
    PutFile(dir.Path("pump.TSB"), script.Build());
    const std::filesystem::path before = std::filesystem::current_path();
    // The script is opened by a relative name. The old directory and the empty poll are restored
    // before the checks, because a failing ASSERT leaves the test at once.
    std::filesystem::current_path(dir.Root());

    // A count left over from earlier calls would bring the frame step sooner: from 5, it would
    // come at the seventh call.
    appSettings.pumpCounter = 0;
    PostQuitMessage();
    SetScriptPoll(LoadingPump);
    const int32_t stopped = RunScript(".\\pump.TSB");
    SetScriptPoll(nullptr);
    std::filesystem::current_path(before);

    EXPECT_EQ(stopped, 1);
    ASSERT_NE(FindScene("counted"), nullptr);
    EXPECT_EQ(FindScene("counted")->start, 12);
}

} // namespace
