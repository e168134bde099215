// Scenes built straight through the scene API for the shell's timeline
// tests, with an object that counts the updates its scene gets.
#pragma once

#include "app/app_settings.h"
#include "app/clock.h"
#include "app/frame_step.h"
#include "app/shell_engine.h"

#include "kel/kel_base.h"

#include <gtest/gtest.h>

// Counts PostUpdate, which every UpdateTick of its scene runs once.
class UpdateCounter : public SceneObject {
public:
    void PostUpdate() override { ++updates; }
    int updates = 0;
};

struct BuiltScene {
    Scene* scene;
    UpdateCounter* counter;
};

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellEngine(ShellOptions{.messageBox = false});
        ResetScenes();
        WriteClock(0);
        PauseClock();
        appSettings.timelineActive = 1;
        appSettings.lastFrameTime = 0;
        sceneSwitched = 1;
    }
    void TearDown() override { ResetScenes(); }

    // A scene [start, end] in the main list (or the overlay list) with a
    // counter as its root and, unless told otherwise, a camera.
    static BuiltScene Make(const char* name, int32_t start, int32_t end, bool overlay = false, bool withCamera = true)
    {
        addToOverlays = overlay ? 1 : 0;
        Scene* scene = CreateScene(name);
        addToOverlays = 0;
        scene->start = start;
        scene->end = end;
        auto* counter = new UpdateCounter;
        counter->SetName("counter");
        counter->scene = scene;
        scene->root = counter;
        scene->current = counter;
        scene->objects.InsertSorted(counter, counter->GetName());
        if (withCamera) scene->AddObject(kObjectTypeCamera, "camera");
        return {scene, counter};
    }

    // One frame at clock `t` without drawing; the number of updates.
    static int32_t FrameAt(int32_t t)
    {
        WriteClock(t);
        int32_t n = -1;
        AdvanceTimeline(FrameDraw::kSkip, &n);
        return n;
    }
};
