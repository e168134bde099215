// Inline loading (the dialog's alternative method) of the demo's own archive
// on a real context, with a quit at every frame step the pump takes, that is
// after every twelfth instruction of the real scripts: the load ends where
// the quit came, as the threaded method's does, and nothing of the half-built
// content is used.
#include "app/app.h"
#include "kel/kel_base.h"
#include "platform/platform.h"
#include "rpk/rpk.h"

#include "kel/geometry/mesh_table.h"
#include "kel/materials/material_table.h"
#include "kel/materials/texture_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int32_t pumpTurns = 0;             // frame steps the pump has taken in this load
int32_t quitAtTurn = 0;            // the turn before which a quit is posted; 0: none
std::vector<int32_t> scenesAtTurn; // scenes built when each turn came

int32_t SceneCount()
{
    int32_t n = 0;
    for (const Scene* s = mainScenes; s != nullptr; s = s->next) ++n;
    for (const Scene* s = overlayScenes; s != nullptr; s = s->next) ++n;
    return n;
}

// LoadingPump, with the quit posted just before the frame step of turn
// `quitAtTurn`, as if the user had pressed Escape then.
int32_t CountingPump()
{
    if (appSettings.pumpCounter > 10) {
        ++pumpTurns;
        scenesAtTurn.push_back(SceneCount());
        if (pumpTurns == quitAtTurn) PostQuitMessage();
    }
    return LoadingPump();
}

class InlineLoadingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string archive = std::string(TOLVEX_BIN_DIR) + "/tolvex.rpk";
        ASSERT_EQ(AddResFile(archive.c_str()), 1) << archive;
        InstallShellEngine(ShellOptions{.messageBox = false});
        ASSERT_TRUE(InitVideo());
        KeepRenderWindowHidden(true);
        CreateRenderWindow(64, 48, 32, 0, "inline loading", ShellKeyProc, kShellIconId, 0);
        ASSERT_NE(RenderWindowStatus().glContext, nullptr);
    }
    static void TearDownTestSuite()
    {
        ResetScenes();
        ReleaseResFile((std::string(TOLVEX_BIN_DIR) + "/tolvex.rpk").c_str());
        DestroyRenderWindow();
        KeepRenderWindowHidden(false);
    }

    // A fresh engine with the loading scene shown, as start-up leaves it.
    static void StartLoading()
    {
        ResetScenes();
        ResetMeshes();
        ResetMaterials();
        ResetTextures();
        WindowMessage stale;
        while (PeekWindowMessage(&stale)) {
        }
        WriteClock(0);
        sceneSwitched = 1;
        RunLoadingScript();
        SetTimelineActive(0);
        ResetTimeline();
        pumpTurns = 0;
        scenesAtTurn.clear();
    }
};

TEST_F(InlineLoadingTest, AQuitAtAnyFrameStepEndsTheLoadThere)
{
    StartLoading();
    quitAtTurn = 0;
    LoadContentInline(CountingPump);
    ASSERT_EQ(appSettings.loadAborted, 0);
    FinishLoading();
    const int32_t turns = pumpTurns;
    const std::vector<int32_t> scenes = scenesAtTurn;
    const int32_t allScenes = SceneCount();
    ASSERT_GT(turns, 10) << "the scripts are too short to cut";
    ASSERT_EQ(allScenes, 10);

    for (int32_t turn = 1; turn <= turns; ++turn) {
        SCOPED_TRACE("quit at frame step " + std::to_string(turn) + " of " + std::to_string(turns));
        StartLoading();
        quitAtTurn = turn;
        // Today's fault would end the process here, naming what the cut
        // script never made ("object knot not found").
        LoadContentInline(CountingPump);
        EXPECT_EQ(appSettings.loadAborted, 1);
        EXPECT_EQ(pumpTurns, turn) << "frame steps after the quit";
        EXPECT_EQ(SceneCount(), scenes[static_cast<size_t>(turn - 1)]) << "scenes built after the quit";
        FinishLoading();
        EXPECT_EQ(FindScene(kLoadingSceneName), nullptr);
        WindowMessage left;
        EXPECT_FALSE(PeekWindowMessage(&left)) << "the quit was taken";
    }
    quitAtTurn = 0;
}

// Escape taken by the last frame step of the load posts its quit, which is
// still waiting when the load ends: it was asked for during the load.
int32_t lastTurn = 0;

int32_t EscapeAtTheLastTurn()
{
    if (appSettings.pumpCounter > 10 && ++pumpTurns == lastTurn) {
        appSettings.pumpCounter = 0;
        // What the turn's frame step does with an Escape that waits.
        RenderWindowProc(RenderWindowStatus().window, {MessageKind::kKeyDown, kKeyEscape});
        return 0;
    }
    return LoadingPump();
}

TEST_F(InlineLoadingTest, AQuitLeftWaitingWhenTheLoadEndsIsAQuitDuringIt)
{
    StartLoading();
    quitAtTurn = 0;
    LoadContentInline(CountingPump);
    lastTurn = pumpTurns;
    FinishLoading();

    StartLoading();
    LoadContentInline(EscapeAtTheLastTurn);
    EXPECT_EQ(pumpTurns, lastTurn);
    EXPECT_EQ(SceneCount() - 1, 10) << "the load itself ran to its end";
    EXPECT_EQ(appSettings.loadAborted, 1) << "the quit waiting at its end was not counted";
    FinishLoading();
}

} // namespace
