/*
 * Drives the setup dialog by messages against a fake view, with no window on screen, and checks
 * what it shows and what it hands back. The fixture stands in for the system: the dialog gets its
 * display modes and the desktop mode through two callbacks that read the fixture's fields, so a
 * test sets those fields and then opens the dialog. Selections, scrolls and button presses go in
 * as messages, while the list, rate text and check boxes are read from the view. The final choices
 * are read from the dialog after Start or Quit.
 */
#include "app/setup_dialog.h"
#include "dialog_112.h"

#include "fake_dialog_view.h"

#include <gtest/gtest.h>

namespace {

using namespace dialog112;

// The display of the dialog's own examples: four sizes at 32 bits, of which
// 1280 x 1024 is not 4:3, and 1024 x 768 at four rates; a 16-bit mode too.
const DisplayModeList kDisplay = {
    {0, 640, 480, 32, 60},   {1, 640, 480, 16, 60},   {2, 800, 600, 32, 60},  {3, 800, 600, 32, 72},
    {4, 1024, 768, 32, 60},  {5, 1024, 768, 32, 70},  {6, 1024, 768, 32, 75}, {7, 1024, 768, 32, 85},
    {8, 1280, 1024, 32, 60}, {9, 1600, 1200, 16, 60},
};

// The callbacks given to the dialog capture this fixture, so changing `display` or `desktop` after
// Open changes what the dialog sees at its next query.
class SetupDialogTest : public testing::Test {
protected:
    // Can be called again in one test: it replaces the dialog but leaves the view as it was, so
    // the tests that loop over cases assign a fresh view first. The init message is what fills the
    // view.
    void Open(DisplayModeList modes)
    {
        display = std::move(modes);
        dialog = std::make_unique<SetupDialog>(
            [this] {
                // Counted so that a test can tell whether the dialog asked for the list again or
                // went on with an earlier one.
                ++modeQueries;
                return display;
            },
            [this](DisplayMode* mode) {
                *mode = desktop;
                return true;
            });
        Send({DialogMessageKind::kInit});
    }

    void Send(DialogMessage message) { dialog->Handle(view, message); }
    // `position` is the thumb's place and matters for the thumb codes; the line and page codes
    // move by a step from where the rate stands.
    void Scroll(int32_t code, int32_t position = 0)
    {
        Send({DialogMessageKind::kVerticalScroll, kRateScroll, code, position});
    }
    // The view is changed before the message is sent, because the message names just the control
    // and the dialog has to read the new entry from the view.
    void Select(int32_t entry)
    {
        view.SetComboSelection(kModeList, entry);
        Send({DialogMessageKind::kSelectionChange, kModeList});
    }
    void Press(int32_t button) { Send({DialogMessageKind::kCommand, button}); }

    std::string RateShown() const { return view.ControlText(kRateText); }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> texts;
        // Looks the list up with find because this method is const, and so that a list that was
        // never filled gives no entries instead of being created.
        auto it = view.combos.find(kModeList);
        if (it != view.combos.end()) {
            for (const auto& [text, value] : it->second) texts.push_back(text);
        }
        return texts;
    }

    FakeDialogView view;
    DisplayModeList display;
    // Large enough for all three standard sizes, so by default they are offered whether or not the
    // display lists them. The index of -1 marks a mode that has no place in the display's list.
    DisplayMode desktop{-1, 1280, 1024, 32, 60};
    std::unique_ptr<SetupDialog> dialog;
    int32_t modeQueries = 0;
};

// Three modes of kDisplay drop out: 640 x 480 and 1600 x 1200 at 16 bits for their depth, and 1280
// x 1024 for its shape, which is 5:4. The rates of one size share one entry.
TEST_F(SetupDialogTest, ListsTheFourByThreeModesOfAtLeast32BitsAndSelects1024)
{
    Open(kDisplay);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"640 x 480 x 32bit", "800 x 600 x 32bit", "1024 x 768 x 32bit"}));
    // Each entry carries the lowest enumeration index of its kind.
    const auto& items = view.combos[kModeList];
    // 800 x 600 stands at indices 2 and 3 and so carries 2; 1024 x 768 stands at 4 to 7 and
    // carries 4.
    EXPECT_EQ(items[0].second, 0);
    EXPECT_EQ(items[1].second, 2);
    EXPECT_EQ(items[2].second, 4);
    EXPECT_EQ(view.ComboSelection(kModeList), 2);
    EXPECT_TRUE(view.IsChecked(kAudio));
    EXPECT_TRUE(view.IsChecked(kFullscreen));
    EXPECT_FALSE(view.IsChecked(kAddContrast));
    EXPECT_FALSE(view.IsChecked(kAltLoading));
    EXPECT_EQ(view.timers[kRedrawTimer], 1000);
}

TEST_F(SetupDialogTest, TheDefaultEntryIsTheLast1024By32BitsElseTheFirst)
{
    struct Case {
        const char* what;
        DisplayModeList modes;
        int32_t selected;
    };
    // In the second case the 1024 x 768 entry at 64 bits comes after the one at 32 and must not
    // take the selection from it. Under the fixture's larger desktop the first case would be
    // offered 1024 x 768 as well and would no longer test the fallback.
    const Case cases[] = {
        {"no 1024: the first entry", {{0, 800, 600, 32, 60}, {1, 640, 480, 32, 60}}, 0},
        {"1024 at 32 and at more bits: the one at 32",
         {{0, 1024, 768, 32, 60}, {1, 1024, 768, 64, 60}, {2, 640, 480, 32, 60}},
         0},
        {"1024 at 32 bits last", {{0, 640, 480, 32, 60}, {1, 1024, 768, 32, 60}}, 1},
    };
    // A desktop that holds no standard size but those listed: the display's
    // modes alone.
    desktop = {-1, 700, 500, 32, 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = FakeDialogView{};
        Open(c.modes);
        EXPECT_EQ(view.ComboSelection(kModeList), c.selected);
    }
}

TEST_F(SetupDialogTest, TheRateArrowsWalkTheListWithTheUpArrowTowardItsEnd)
{
    Open(kDisplay);
    // 1024 x 768 offers default, 60, 70, 75, 85; the last is preselected.
    EXPECT_EQ(RateShown(), "85Hz");
    // Five rates give positions 0 to 4, with "default" at 0.
    EXPECT_EQ(view.scrolls[kRateScroll].maximum, 4);
    EXPECT_EQ(view.ScrollPosition(kRateScroll), 4);

    struct Step {
        int32_t code, thumb;
        const char* shown;
    };
    // The steps run on one open dialog, each from where the one before left the rate, so their
    // order matters. A page code moves one place, just like a line code. Line down leads toward
    // "default" and line up toward the highest rate. A thumb at 9 is brought back to 4, the last
    // position.
    const Step steps[] = {
        {kScrollLineDown, 0, "75Hz"},      {kScrollLineDown, 0, "70Hz"}, {kScrollPageDown, 0, "60Hz"},
        {kScrollLineDown, 0, "default"}, // four steps down from 85
        {kScrollLineDown, 0, "default"}, // stays at the start
        {kScrollPageDown, 0, "default"},   {kScrollLineUp, 0, "60Hz"},   {kScrollPageUp, 0, "70Hz"},
        {kScrollThumbTrack, 4, "85Hz"},    {kScrollLineUp, 0, "85Hz"}, // stays at the end
        {kScrollThumbPosition, 1, "60Hz"}, {kScrollEnd, 3, "60Hz"},    // other codes leave the position
        {kScrollThumbPosition, 9, "85Hz"},                             // a thumb past the list: its end
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << s.code << " thumb " << s.thumb);
        Scroll(s.code, s.thumb);
        EXPECT_EQ(RateShown(), s.shown);
    }
}

TEST_F(SetupDialogTest, ChangingTheModePreselectsItsLastRate)
{
    Open(kDisplay);
    // Moves the rate to position 3 first. The 800 x 600 list ends at 2, so a position kept from
    // the old mode would lie past its end.
    Scroll(kScrollLineDown);
    Select(1); // 800 x 600: default, 60, 72
    EXPECT_EQ(view.scrolls[kRateScroll].maximum, 2);
    EXPECT_EQ(RateShown(), "72Hz");
    Select(0); // 640 x 480 at 32 bits has one rate
    EXPECT_EQ(RateShown(), "60Hz");
    Scroll(kScrollLineDown);
    EXPECT_EQ(RateShown(), "default");
}

TEST_F(SetupDialogTest, TheButtonsWriteTheChoicesAndEndTheDialog)
{
    struct Case {
        const char* what;
        int32_t button, entry, stepsDown;
        bool audio, fullscreen, contrast, alt;
        int32_t width, height, bits, refresh, sampleRate, result;
    };
    // The rate starts at the last one, 85, so two steps down give 70 and four reach "default",
    // which is written as a refresh of 0. Audio shows up as the sample rate: 44100 when on, 0 when
    // off. The result is 0 for Start and 1 for Quit, and both write all the choices.
    const Case cases[] = {
        {"start at the preselected rate", kStart, 2, 0, true, true, false, false, 1024, 768, 32, 85, 44100, 0},
        {"start at 70 Hz, audio off", kStart, 2, 2, false, true, false, false, 1024, 768, 32, 70, 0, 0},
        {"start at the default rate: the mode's own", kStart, 2, 4, true, false, true, true, 1024, 768, 32, 0, 44100,
         0},
        {"quit writes the settings too", kQuit, 1, 0, true, false, false, true, 800, 600, 32, 72, 44100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = FakeDialogView{};
        Open(kDisplay);
        Select(c.entry);
        // The steps have to come after Select, since choosing a mode sets the rate back to that
        // mode's last one.
        for (int32_t i = 0; i < c.stepsDown; ++i) Scroll(kScrollLineDown);
        view.SetChecked(kAudio, c.audio);
        view.SetChecked(kFullscreen, c.fullscreen);
        view.SetChecked(kAddContrast, c.contrast);
        view.SetChecked(kAltLoading, c.alt);
        Press(c.button);
        EXPECT_EQ(view.ended, c.result);
        EXPECT_EQ(dialog->Result(), c.result);
        EXPECT_EQ(dialog->Choices().modeWidth, c.width);
        EXPECT_EQ(dialog->Choices().modeHeight, c.height);
        EXPECT_EQ(dialog->Choices().modeBits, c.bits);
        EXPECT_EQ(dialog->Choices().modeRefresh, c.refresh);
        EXPECT_EQ(dialog->Choices().sampleRate, c.sampleRate);
        EXPECT_EQ(dialog->Choices().wantFullscreen, c.fullscreen ? 1 : 0);
        EXPECT_EQ(dialog->Choices().addContrast, c.contrast ? 1 : 0);
        EXPECT_EQ(dialog->Choices().altLoading, c.alt ? 1 : 0);
    }
}

// The display's mode is never changed, so each standard 4:3 size that fits
// the desktop is offered, listed by the display or not; the preselection
// rules then apply to that list.
TEST_F(SetupDialogTest, EveryStandardSizeThatFitsTheDesktopIsOffered)
{
    struct Case {
        const char* what;
        DisplayModeList modes;
        DisplayMode desktop;
        std::vector<std::string> entries;
        int32_t selected;
        const char* rate;
        int32_t width, height, refresh; // after Start
    };
    const std::vector<std::string> all = {"640 x 480 x 32bit", "800 x 600 x 32bit", "1024 x 768 x 32bit"};
    // A size that the display does not list has no rates of its own, so it offers "default" alone
    // and gives a refresh of 0. The 800 x 600 desktop has no room for 1024 x 768, so the selection
    // falls to the first entry, 640 x 480. Where the display does list 1024 x 768, its rates are
    // kept and the last, 75, is preselected.
    const Case cases[] = {
        {"a 5:4 screen without 4:3 modes",
         {{0, 1280, 1024, 32, 60}, {1, 640, 480, 16, 60}},
         {-1, 1280, 1024, 32, 60},
         all,
         2,
         "default",
         1024,
         768,
         0},
        {"a 16:9 screen",
         {{0, 1280, 720, 32, 60}, {1, 1920, 1080, 32, 60}},
         {-1, 1920, 1080, 32, 60},
         all,
         2,
         "default",
         1024,
         768,
         0},
        {"a display that lists 1024 x 768 only: its rates",
         {{0, 1024, 768, 32, 60}, {1, 1024, 768, 32, 75}},
         {-1, 1280, 1024, 32, 60},
         all,
         2,
         "75Hz",
         1024,
         768,
         75},
        {"an 800 x 600 desktop: what fits",
         {{0, 800, 600, 32, 60}},
         {-1, 800, 600, 32, 60},
         {"640 x 480 x 32bit", "800 x 600 x 32bit"},
         0,
         "default",
         640,
         480,
         0},
        {"a 4:3 mode larger than the standard sizes stays",
         {{0, 1600, 1200, 32, 60}},
         {-1, 1600, 1200, 32, 60},
         {"640 x 480 x 32bit", "800 x 600 x 32bit", "1024 x 768 x 32bit", "1600 x 1200 x 32bit"},
         2,
         "default",
         1024,
         768,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = FakeDialogView{};
        desktop = c.desktop;
        Open(c.modes);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(view.ComboSelection(kModeList), c.selected);
        EXPECT_EQ(RateShown(), c.rate);
        Press(kStart);
        EXPECT_EQ(dialog->Choices().modeWidth, c.width);
        EXPECT_EQ(dialog->Choices().modeHeight, c.height);
        EXPECT_EQ(dialog->Choices().modeBits, 32);
        EXPECT_EQ(dialog->Choices().modeRefresh, c.refresh);
    }
}

// Nothing can be offered: 600 x 400 is 3:2, 640 x 480 is listed at 16 bits only, and each standard
// size is larger than the desktop. Start then takes the desktop's size and depth but not its 144
// Hz.
TEST_F(SetupDialogTest, WithNoModeThatFitsTheDesktopModeIsKept)
{
    desktop = {-1, 600, 400, 32, 144};
    Open({{0, 600, 400, 32, 60}, {1, 640, 480, 16, 60}});
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(RateShown(), "default");
    // With no mode selected the rate list holds "default" alone, so scrolling has nowhere to go.
    Scroll(kScrollLineUp);
    EXPECT_EQ(RateShown(), "default");
    Press(kStart);
    EXPECT_EQ(view.ended, 0);
    EXPECT_EQ(dialog->Choices().modeWidth, 600);
    EXPECT_EQ(dialog->Choices().modeHeight, 400);
    EXPECT_EQ(dialog->Choices().modeBits, 32);
    EXPECT_EQ(dialog->Choices().modeRefresh, 0) << "the display's default rate";
    EXPECT_EQ(dialog->Choices().sampleRate, 44100);
}

TEST_F(SetupDialogTest, TheTimerRepaintsAndTheListsAreAskedForAnew)
{
    Open(kDisplay);
    // The last field is the timer's id; each tick must ask for exactly one repaint.
    Send({DialogMessageKind::kTimer, 0, 0, 0, kRedrawTimer});
    Send({DialogMessageKind::kTimer, 0, 0, 0, kRedrawTimer});
    EXPECT_EQ(view.invalidated, 2);
    // The display may change while the dialog is open: a new rate shows up.
    const int32_t before = modeQueries;
    // The rate stands at 85, the end of the old list, where line up would stay. It can reach 100
    // only if the scroll itself builds the list again from the display.
    display.push_back({10, 1024, 768, 32, 100});
    Scroll(kScrollLineUp);
    EXPECT_EQ(RateShown(), "100Hz");
    EXPECT_GT(modeQueries, before);
}

TEST(RateTextTest, ZeroIsTheDefault)
{
    EXPECT_EQ(RateText(0), "default");
    EXPECT_EQ(RateText(60), "60Hz");
    EXPECT_EQ(RateText(144), "144Hz");
}

} // namespace
