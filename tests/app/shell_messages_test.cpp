// The frame step's message handling on SDL's event queue (no display).
#include "clock.h"
#include "render_window.h"
#include "window_messages.h"

#include "timeline_fixture.h"

#include <cstdlib>
#include <string>

namespace {

class ShellMessagesTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        // The queue needs no display. With one named, SDL also opens the
        // session bus, whose library keeps an allocation to the end of the
        // process (a leak report under the sanitizers).
        if (const char* display = std::getenv("DISPLAY")) savedDisplay = display;
        unsetenv("DISPLAY");
        ASSERT_TRUE(InitMessageQueue());
        WindowMessage stale;
        while (PeekWindowMessage(&stale)) {
        }
        appSettings.userWindowProc = ShellKeyProc;
    }
    void TearDown() override
    {
        appSettings.userWindowProc = nullptr;
        QuitMessageQueue();
        if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
        TimelineTest::TearDown();
    }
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
    appSettings.clock = 10;
    PostQuitMessage();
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
    appSettings.clock = 42;
    ASSERT_EQ(IsClockRunning(), 0);
    EXPECT_EQ(RenderWindowProc(nullptr, {MessageKind::kKeyDown, kKeySpace}), 0);
    EXPECT_EQ(IsClockRunning(), 1);
    EXPECT_EQ(RenderWindowProc(nullptr, {MessageKind::kKeyDown, kKeySpace}), 0);
    EXPECT_EQ(IsClockRunning(), 0);
    EXPECT_EQ(GetClock(), 42) << "pause and resume keep the tick";
    EXPECT_FALSE(QuitWaiting());
}

} // namespace
