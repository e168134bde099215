/*
 * Steps the timeline through chosen clock values and checks which main scene and overlay become
 * current, how many updates they get and what times they end up with. Tests build scenes with Make
 * and then call FrameAt, which writes the clock and advances without drawing. Selection and update
 * counts depend on the frames before, through globals such as currentScene, currentOverlay and
 * appSettings, so the order of the frames matters. A scene's window includes both its start and
 * its end.
 */
#include "app/clock.h"

#include "timeline_fixture.h"

#include <cstdlib>

namespace {

TEST_F(TimelineTest, ASceneEnteredLateIsAdvancedFromItsOwnStart)
{
    BuiltScene s = Make("late", 900, 2000);
    EXPECT_EQ(FrameAt(1000), 100);
    EXPECT_EQ(currentScene, s.scene);
    EXPECT_EQ(s.counter->updates, 100);
    EXPECT_EQ(s.scene->time, 1000);
    EXPECT_EQ(s.scene->localTime, 100);
    // lastFrameTime holds the time this frame was counted from, not the frame's own time: the
    // start, 900, here, and 1000 after the frame at 1010.
    EXPECT_EQ(appSettings.lastFrameTime, 900);
    // Later frames count from the scene's previous frame.
    EXPECT_EQ(FrameAt(1010), 10);
    EXPECT_EQ(s.counter->updates, 110);
    EXPECT_EQ(appSettings.lastFrameTime, 1000);
}

TEST_F(TimelineTest, AClockThatWentBackGivesExactlyOneUpdate)
{
    BuiltScene s = Make("scene", 0, 2000);
    FrameAt(500);
    const int before = s.counter->updates;
    // The difference is 200 - 500 = -300, yet one update runs. localTime follows the clock, not
    // the number of updates.
    EXPECT_EQ(FrameAt(200), 1);
    EXPECT_EQ(s.counter->updates, before + 1);
    EXPECT_EQ(s.scene->localTime, 200);
}

TEST_F(TimelineTest, AStoppedClockRendersTheSameStateWithoutUpdates)
{
    BuiltScene s = Make("scene", 0, 2000);
    FrameAt(300);
    const int before = s.counter->updates;
    WriteClock(300);
    // Starting from -1 shows that the 0 below was really written. The direct call is needed
    // because FrameAt drops the return value.
    int32_t n = -1;
    EXPECT_EQ(AdvanceTimeline(FrameDraw::kSkip, &n), 1) << "still a frame to present";
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s.counter->updates, before);
}

TEST_F(TimelineTest, ANewlySelectedSceneAtItsStartGetsOneUpdate)
{
    BuiltScene s = Make("scene", 100, 2000);
    // 100 - 100 would give no updates, as with a stopped clock, but a newly selected scene gets at
    // least one.
    EXPECT_EQ(FrameAt(100), 1);
    EXPECT_EQ(s.counter->updates, 1);
}

TEST_F(TimelineTest, ALoopingSceneJumpsBackToItsStartAndKeepsRunning)
{
    BuiltScene s = Make("loading", 0, 400);
    s.scene->loop = 1;
    SetTimelineActive(0);
    ResetTimeline();
    ASSERT_EQ(currentScene, s.scene);
    FrameAt(390);
    const int before = s.counter->updates;
    // 401 is one past the end, so the clock is set back to the start. Going from 390 to 0 counts
    // as a clock that went back, hence one update.
    EXPECT_EQ(FrameAt(401), 1);
    EXPECT_EQ(currentScene, s.scene);
    EXPECT_EQ(GetClock(), 0);
    // The fixture pauses the clock, so one of the calls above must have started it.
    EXPECT_EQ(IsClockRunning(), 1);
    EXPECT_EQ(s.counter->updates, before + 1);
    EXPECT_EQ(s.scene->time, 0);
}

TEST_F(TimelineTest, AClockPastEveryMainSceneSelectsNothing)
{
    BuiltScene s = Make("only", 0, 400);
    FrameAt(100);
    const int before = s.counter->updates;
    WriteClock(401);
    EXPECT_EQ(AdvanceTimeline(FrameDraw::kSkip), 0) << "nothing to present";
    EXPECT_EQ(currentScene, nullptr);
    EXPECT_EQ(s.counter->updates, before);
    EXPECT_EQ(sceneSwitched, 1);
}

TEST_F(TimelineTest, AnInactiveTimelineKeepsItsSceneOutsideTheWindow)
{
    BuiltScene first = Make("first", 0, 400);
    BuiltScene second = Make("second", 401, 800);
    SetTimelineActive(0);
    // With the timeline off, the scene is picked here and not by the frames that follow.
    ResetTimeline();
    ASSERT_EQ(currentScene, first.scene);
    FrameAt(0);
    // 500 lies in the second scene's window, but the first stays current and is counted on from 0,
    // past its end at 400.
    EXPECT_EQ(FrameAt(500), 500);
    EXPECT_EQ(currentScene, first.scene);
    EXPECT_EQ(second.counter->updates, 0);
}

TEST_F(TimelineTest, TheTimelineSwitchesToTheNextSceneFromItsStart)
{
    BuiltScene first = Make("first", 0, 400);
    BuiltScene second = Make("second", 401, 800);
    FrameAt(0);
    FrameAt(390);
    // 410 - 401 = 9, not 410 - 390 = 20. The first scene keeps its 391 updates, one at 0 and 390
    // more; the ticks from 391 to 400 are not made up.
    EXPECT_EQ(FrameAt(410), 9) << "counted from the new scene's start";
    EXPECT_EQ(currentScene, second.scene);
    EXPECT_EQ(second.counter->updates, 9);
    EXPECT_EQ(first.counter->updates, 391);
}

TEST_F(TimelineTest, TheCurrentSceneStaysCurrentAtItsLastTick)
{
    BuiltScene s = Make("scene", 100, 400);
    FrameAt(100);
    FrameAt(390);
    // 400 - 390 = 10, where a fresh selection would count 400 - 100 = 300.
    EXPECT_EQ(FrameAt(400), 10) << "counted from the previous frame, not from a fresh start";
    EXPECT_EQ(currentScene, s.scene);
    EXPECT_EQ(FrameAt(401), 0);
    EXPECT_EQ(currentScene, nullptr);
}

TEST_F(TimelineTest, TheCurrentOverlayStaysAtItsLastTick)
{
    Make("main", 0, 1000);
    // Listed first, so it would win a fresh selection at 300.
    BuiltScene first = Make("ovr first", 250, 400, true);
    BuiltScene second = Make("ovr second", 0, 300, true);
    FrameAt(100);
    ASSERT_EQ(currentOverlay, second.scene);
    FrameAt(300);
    EXPECT_EQ(currentOverlay, second.scene);
    // One tick past the second overlay's end, only the first one's window still holds the clock.
    FrameAt(301);
    EXPECT_EQ(currentOverlay, first.scene);
}

TEST_F(TimelineTest, OverlapsGoToTheSceneCreatedFirst)
{
    BuiltScene a = Make("a", 0, 500);
    Make("b", 100, 600);
    FrameAt(200);
    EXPECT_EQ(currentScene, a.scene);
}

TEST_F(TimelineTest, OverlaysFollowTheMainScenesTime)
{
    BuiltScene main = Make("main", 250, 1000);
    BuiltScene a = Make("ovr a", 0, 300, true);
    BuiltScene b = Make("ovr b", 200, 600, true);

    // The main scene is at its start, so n is 1. The overlay gets that n and not the 250 ticks
    // since its own start.
    EXPECT_EQ(FrameAt(250), 1);
    EXPECT_EQ(currentOverlay, a.scene) << "the first in list order wins the overlap";
    EXPECT_EQ(currentScene, main.scene) << "the main scene is current again after the step";
    EXPECT_EQ(a.counter->updates, 1) << "the main scene's n";
    EXPECT_EQ(a.scene->time, 250);
    EXPECT_EQ(a.scene->localTime, 250);

    // Overlay a ended at 300, so b takes over with the main scene's 350 - 250 = 100 updates, while
    // its localTime is 350 - 200 = 150.
    EXPECT_EQ(FrameAt(350), 100);
    EXPECT_EQ(currentOverlay, b.scene);
    EXPECT_EQ(b.counter->updates, 100);
    EXPECT_EQ(b.scene->localTime, 150);

    // Back inside both windows: the current overlay is kept.
    EXPECT_EQ(FrameAt(250), 1);
    EXPECT_EQ(currentOverlay, b.scene);
    EXPECT_EQ(a.counter->updates, 1);
    EXPECT_EQ(b.counter->updates, 101);

    FrameAt(700);
    EXPECT_EQ(currentOverlay, nullptr);
    EXPECT_EQ(currentScene, main.scene);
}

TEST_F(TimelineTest, AnInactiveTimelineKeepsTheOverlayItHas)
{
    Make("main", 0, 1000);
    BuiltScene a = Make("ovr", 0, 100, true);
    FrameAt(50);
    ASSERT_EQ(currentOverlay, a.scene);
    // The frame at 50 has already picked both scenes, so no ResetTimeline is needed before holding
    // them.
    SetTimelineActive(0);
    FrameAt(500);
    EXPECT_EQ(currentOverlay, a.scene);
    EXPECT_EQ(a.scene->time, 500);
}

using TimelineDeathTest = TimelineTest;

TEST_F(TimelineDeathTest, ASelectedSceneWithoutCameraIsFatal)
{
    struct Case {
        const char* what;
        bool overlayWithoutCamera;
        bool byReset;
    };
    const Case cases[] = {
        {"main scene picked by the frame step", false, false},
        {"overlay picked by the frame step", true, false},
        {"main scene picked by ResetTimeline", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so the scenes of the previous case must be dropped
        // here.
        ResetScenes();
        // The flag is passed as withCamera: the main scene has a camera just when the overlay is
        // the one without.
        Make("main", 0, 1000, false, c.overlayWithoutCamera);
        if (c.overlayWithoutCamera) Make("ovr", 0, 1000, true, false);
        // The statement runs in a child process. If the timeline does not stop it, exit(0) ends it
        // with the wrong code and the check fails.
        EXPECT_EXIT(
            {
                if (c.byReset) {
                    ResetTimeline();
                } else {
                    FrameAt(10);
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "no camera in scene");
    }
}

} // namespace
