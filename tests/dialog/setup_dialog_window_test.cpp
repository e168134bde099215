// The setup dialog on the screen, answered as a user would: keys through
// xdotool, the close box through the window manager's delete message.
#include "app/display_modes.h"
#include "app/setup_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

// Our dialog's window id once it is mapped (xdotool waits for it). Other
// tests may show dialogs of the same name on the same display at the same
// time: the process id tells ours.
unsigned long WaitForDialog()
{
    const std::string command = "timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(getpid()) +
                                " --name '^tolvex$' 2>/dev/null";
    std::FILE* search = popen(command.c_str(), "r");
    if (search == nullptr) return 0;
    unsigned long id = 0;
    if (std::fscanf(search, "%lu", &id) != 1) id = 0;
    pclose(search);
    return id;
}

// Focuses the dialog and types `keys` (xdotool key names, in order) on the
// keyboard. Keys sent to the window instead (xdotool key --window) carry no
// time stamp, and a dialog was seen to misread them after earlier dialogs.
// xdotool fails when the window goes away under its last key, so only what
// the dialog did tells whether the keys arrived.
void Type(unsigned long window, const std::string& keys)
{
    const std::string command = "timeout 5 xdotool windowfocus " + std::to_string(window) +
                                " 2>/dev/null; sleep 0.3; timeout 10 xdotool key --delay 80 " + keys + " 2>/dev/null";
    [[maybe_unused]] int ignored = std::system(command.c_str());
}

// Clicks the dialog at (x, y) in dialog units: the window is 342 x 236 of them.
void Click(unsigned long window, int x, int y)
{
    const std::string id = std::to_string(window);
    std::FILE* query = popen(("xdotool getwindowgeometry --shell " + id).c_str(), "r");
    ASSERT_NE(query, nullptr);
    int width = 0, height = 0;
    char line[128];
    while (std::fgets(line, sizeof line, query) != nullptr) {
        std::sscanf(line, "WIDTH=%d", &width);
        std::sscanf(line, "HEIGHT=%d", &height);
    }
    pclose(query);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const std::string command = "timeout 10 xdotool mousemove --window " + id + " " + std::to_string(x * width / 342) +
                                " " + std::to_string(y * height / 236) + " click 1 sleep 0.2";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// What a window manager sends when the user clicks the close box.
void CloseBox(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

class SetupDialogWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
        if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
        choices.modeWidth = choices.modeHeight = choices.sampleRate = -1;
        choices.wantFullscreen = choices.addContrast = -1;
    }

    // Runs the dialog while `answer` plays the user on another thread. A
    // dialog that has not ended 20 s later fails the test and is closed.
    template <typename Answer>
    int32_t Run(Answer answer)
    {
        std::atomic<bool> ended{false};
        std::thread user([&] {
            unsigned long window = WaitForDialog();
            if (window == 0) {
                ADD_FAILURE() << "the dialog never showed";
                return;
            }
            answer(window);
            for (int i = 0; i < 200 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ended) {
                ADD_FAILURE() << "the dialog did not end";
                CloseBox(window);
            }
        });
        const int32_t result = RunSetupDialog(&choices);
        ended = true;
        user.join();
        return result;
    }

    SetupChoices choices;
};

TEST_F(SetupDialogWindowTest, ReturnStartsWithTheChosenSettings)
{
    const int32_t result = Run([](unsigned long window) { Type(window, "Return"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(choices.wantFullscreen, 1);
    EXPECT_EQ(choices.addContrast, 0);
    EXPECT_EQ(choices.sampleRate, 44100);
    EXPECT_GT(choices.modeWidth, 0);
    EXPECT_GT(choices.modeHeight, 0);
    // The mode is one the dialog offered, or the desktop's own when it offered none.
    DisplayMode desktop;
    ASSERT_TRUE(DesktopDisplayMode(&desktop));
    const DisplayModeList modes = OfferedModes(EnumerateDisplayModes(), &desktop);
    bool listed = false;
    for (const DisplayMode& m : modes) {
        listed |= m.width == choices.modeWidth && m.height == choices.modeHeight;
    }
    if (!modes.empty()) {
        EXPECT_TRUE(listed) << choices.modeWidth << " x " << choices.modeHeight << " was not offered";
    } else {
        EXPECT_EQ(choices.modeWidth, desktop.width);
        EXPECT_EQ(choices.modeHeight, desktop.height);
        EXPECT_EQ(choices.modeRefresh, 0);
    }
}

TEST_F(SetupDialogWindowTest, TheSwitchesAnswerTheMouse)
{
    // "fullscreen" has its box at the right end of its 50 x 10 units at
    // (280, 5); "add contrast" its box at the left of (210, 70).
    const int32_t result = Run([](unsigned long window) {
        Click(window, 327, 10);
        Click(window, 213, 75);
        Type(window, "Return");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(choices.wantFullscreen, 0);
    EXPECT_EQ(choices.addContrast, 1);
    EXPECT_EQ(choices.sampleRate, 44100);
}

TEST_F(SetupDialogWindowTest, EscapeQuits)
{
    EXPECT_EQ(Run([](unsigned long window) { Type(window, "Escape"); }), 1);
    EXPECT_EQ(choices.sampleRate, 44100) << "quitting writes the settings too";
}

TEST_F(SetupDialogWindowTest, TheCloseBoxQuits)
{
    EXPECT_EQ(Run([](unsigned long window) { CloseBox(window); }), 1);
    EXPECT_EQ(choices.sampleRate, 44100);
}

} // namespace
