#include "worldtestutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using worldtest::LoadLevel;
using worldtest::StartPlay;
using worldtest::Tick;

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override { worldtest::ResetGlobals(); }
    void TearDown() override { Level_Clear(); }
};

// The first tick at which a float sum of 1/250 s steps reaches the limit.
int FirstTickReaching(float limit) {
    float sum = 0.0f;
    const float step = 1.0f / 250.0f;
    int ticks = 0;
    while (sum < limit) {
        sum = sum + step;
        ++ticks;
    }
    return ticks;
}

int gEvents[2];
void CountEvent(int event) {
    ++gEvents[event];
}

TEST_F(GameFlowTest, TimeOutAtTick149905) {
    // A double-precision clock would time out at tick 150,000.
    ASSERT_EQ(FirstTickReaching(600.0f), 149905);
    LoadLevel("ball 0 0 0.3\nfinish 3 3 1 5\n");
    gEvents[0] = gEvents[1] = 0;
    Game_SetEventHook(CountEvent);
    gReplay.StartRecording();
    StartPlay();
    while (!gLevelOver)
        Game_Advance(0.1f);
    EXPECT_EQ(gTickCount, 149905);
    EXPECT_EQ(gTimedOut, 1);
    EXPECT_EQ(gFinalTime, 600.0f);
    EXPECT_GE(gLevelTime, 600.0f);
    EXPECT_EQ(gEvents[GAMEEVENT_TIMED_OUT], 1);
    EXPECT_EQ(gEvents[GAMEEVENT_FINISHED], 0);
    // The recording runs on through a time-out.
    EXPECT_EQ(gReplay.IsRecording(), 1);
    EXPECT_EQ(gReplay.IsFinished(), 0);
}

TEST_F(GameFlowTest, FinishHeldFromTheStart) {
    // The circle holds its ball from the first tick; the level ends at the first tick at
    // which the float clock has run 0.25 s past the last not-full time (0).
    LoadLevel("ball 0 0 0.3\nfinish 0 0 1 1\n");
    gReplay.StartRecording();
    StartPlay();
    int expected = FirstTickReaching(0.25f);
    EXPECT_EQ(expected, 63);
    while (!gLevelOver)
        Tick();
    EXPECT_EQ(gTickCount, expected);
    EXPECT_EQ(gTimedOut, 0);
    EXPECT_EQ(gReplay.IsFinished(), 1);
    EXPECT_EQ(gReplay.totalTicks, expected);
    EXPECT_EQ(gReplay.timeMs, 252u);
    EXPECT_EQ(gFinalTime, 252.0f * 0.001f);
    EXPECT_EQ(gBalls[0]->inFinish, 1);
    EXPECT_EQ(gBalls[0]->finish, gFinishes[0]);
}

TEST_F(GameFlowTest, FinishRules) {
    struct Case {
        const char* text;
        bool finishes;
    } cases[] = {
        {"ball 0 0 0.3\nball 0.5 0 0.3\nball -0.5 0 0.3\nfinish 0 0 1 2\n", false}, // one too many
        {"ball 0 0 0.3\nball 2.5 0 0.3\nfinish 0 0 1 1\nfinish 2.5 0 1 1\n", true},
        {"ball 0 0 0.3\nfinish 0 0 1 1\nfinish 3 3 1 1\n", false}, // a second circle is empty
        {"ball 0 0 0.3\n", true},                                  // no circles: full at once
        {"ball 0 0 0.3\nfinish 0 0 1 0\nfinish 3 3 1 0\n", false}, // holds one it should not
        {"ball 1 0 0.3\nfinish 0 0 1 1\n", true},                  // centre on the edge counts
    };
    for (const auto& c : cases) {
        LoadLevel(c.text);
        StartPlay();
        for (int i = 0; i < 200 && !gLevelOver; ++i)
            Tick();
        EXPECT_EQ(gLevelOver == 1, c.finishes) << c.text;
    }
}

TEST_F(GameFlowTest, LeavingTheCircleNeedsAFreshQuarterSecond) {
    LoadLevel("ball 0 0 0.3\nfinish 0 0 1 1\n");
    StartPlay();
    for (int i = 0; i < 60; ++i)
        Tick(); // 0.24 s full
    ASSERT_EQ(gLevelOver, 0);
    gBalls[0]->pos.x = 3.0f; // rolls out
    Tick();
    gBalls[0]->pos.x = 0.0f;
    gBalls[0]->vel = Vec3{0.0f, 0.0f, 0.0f};
    float back = gLevelTime;
    int ticks = 0;
    while (!gLevelOver) {
        Tick();
        ++ticks;
    }
    EXPECT_GE(gLevelTime - back, 0.25f);
    EXPECT_GT(ticks, 60);
}

TEST_F(GameFlowTest, CountdownAndFrameTicks) {
    LoadLevel("ball 0 0 0.3\n" /* no finish would end it */ "finish 3 3 1 4\n");
    World_Reset();
    EXPECT_EQ(gCountdown, 1.5f);
    // 1.5 s of frames run no tick; the first tick runs in the frame after.
    int frames = 0;
    gFrameDelta = 0.01f;
    while (gCountdown > 0.0f) {
        Game_Update();
        ++frames;
        ASSERT_EQ(gTickCount, 0);
    }
    EXPECT_GE(frames, 150);
    gFrameDelta = 0.0166f;
    Game_Update();
    EXPECT_EQ(gTickCount, 4);
    EXPECT_NEAR(gTickAccumulator, 0.0006f, 1e-6f);
}

TEST_F(GameFlowTest, ReplaySpeedScalesTheFrameTime) {
    struct Case {
        float speed;
        int ticks;
        float kept;
    } cases[] = {{1.0f, 4, 0.0006f}, {0.25f, 1, 0.00015f}, {4.0f, 16, 0.0024f}};
    for (const Case& c : cases) {
        LoadLevel("ball 0 0 0.3\n");
        gReplay.StartRecording();
        StartPlay();
        for (int i = 0; i < 300; ++i)
            Tick();
        gReplay.StopRecording();
        std::vector<uint8_t> s(gReplay.GetStream(), gReplay.GetStream() + gReplay.GetStreamSize());
        ASSERT_EQ(gReplay.LoadStream(s.data(), static_cast<uint32_t>(s.size()), 1, 300, nullptr),
                  1);
        StartPlay();
        gReplaySpeed = c.speed;
        Game_Advance(0.0166f);
        EXPECT_EQ(gTickCount, c.ticks) << c.speed;
        EXPECT_NEAR(gTickAccumulator, c.kept, 1e-6f) << c.speed;
        gReplay.Close();
        gReplaySpeed = 1.0f;
    }
    EXPECT_EQ(Game_SnapReplaySpeed(1.1f), 1.0f);
    EXPECT_EQ(Game_SnapReplaySpeed(1.13f), 1.25f);
    EXPECT_EQ(Game_SnapReplaySpeed(0.01f), 0.25f);
    EXPECT_EQ(Game_SnapReplaySpeed(9.0f), 4.0f);
}

TEST_F(GameFlowTest, KeysCameraAndRestart) {
    LoadLevel("ball 0 0 0.3\nfinish 3 3 1 4\n");
    StartPlay();
    int start = gCameraMode;
    for (int i = 0; i < 4; ++i) {
        gWorldInput.nextCameraPressed = 1;
        Game_HandleKeys();
        gWorldInput.nextCameraPressed = 0;
        if (i < 3) {
            EXPECT_NE(gCameraMode, start);
        }
    }
    EXPECT_EQ(gCameraMode, start);

    for (int i = 0; i < 100; ++i)
        Tick();
    static int flushes;
    flushes = 0;
    World_SetInputFlushHook([] { ++flushes; });
    gWorldInput.mouseDX = 3.0f;
    gWorldInput.restartPressed = 1;
    Game_HandleKeys();
    EXPECT_EQ(gTickCount, 0);
    EXPECT_EQ(gCountdown, 1.5f);
    EXPECT_EQ(gMouseTilt.x, 0.0f);            // pending movement dropped
    EXPECT_EQ(gWorldInput.restartPressed, 0); // the press is used up
    EXPECT_EQ(flushes, 1);                    // and the device drops what it holds
}

TEST_F(GameFlowTest, ShortcutDropsAFreeBallIntoAnUnfilledFinish) {
    LoadLevel("ball 0 0 0.3\nball 4 4 0.3\nfinish 0 0 1 1\nfinish -3 -3 0.5 1\n");
    StartPlay();
    Tick(); // counts the circles: the first is full
    gBalls[1]->vel = Vec3{1.0f, 1.0f, 0.0f};
    gWorldInput.dropBallPressed = 1;
    Game_HandleKeys();
    const CBall* moved = gBalls[1];
    EXPECT_LE(std::fabs(moved->pos.x + 3.0f), 0.35f);
    EXPECT_LE(std::fabs(moved->pos.y + 3.0f), 0.35f);
    EXPECT_EQ(moved->vel.x, 0.0f);
    EXPECT_EQ(gBalls[0]->pos.x, 0.0f);
}

TEST_F(GameFlowTest, ShortcutNeverLooksBeyondItsTable) {
    // 21 balls: the twenty in the table all sit in the circle; the 21st is never picked.
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "ball 0 0 0.05\n";
    text += "ball 4 4 0.3\nfinish 0 0 1 30\n";
    LoadLevel(text.c_str());
    StartPlay();
    Tick();
    Vec3 before = gBalls[20]->pos;
    gWorldInput.dropBallPressed = 1;
    Game_HandleKeys();
    EXPECT_EQ(gBalls[20]->pos.x, before.x);
    EXPECT_EQ(gBalls[20]->pos.y, before.y);
}

TEST_F(GameFlowTest, EndCameraBlendsOverOneSecond) {
    LoadLevel("ball 0 0 0.3\nfinish 0 0 1 1\n");
    StartPlay();
    while (!gLevelOver)
        Tick();
    gFrameDelta = 0.0f;
    Game_Update();
    Vec3 atEnd = gCameraEye;
    gFrameDelta = 0.1f;
    for (int i = 0; i < 15; ++i)
        Game_Update();
    EXPECT_NE(atEnd.x, gCameraEye.x);
    EXPECT_FLOAT_EQ(gCameraEye.x, 6.0f);
    EXPECT_FLOAT_EQ(gCameraEye.z, 18.0f);
    EXPECT_FLOAT_EQ(gCameraTarget.z, 6.0f);
}

TEST_F(GameFlowTest, CameraViews) {
    LoadLevel("ball 0 0 0.3\n");
    StartPlay();
    gCameraMode = 3;
    gFrameDelta = 0.0f;
    Game_Update();
    EXPECT_EQ(gCameraEye.z, 14.0f);
    EXPECT_FLOAT_EQ(gCameraTarget.z, 1.4f);
    EXPECT_FLOAT_EQ(gCameraTarget.y, 0.2f);
    EXPECT_EQ(gCameraUp.y, 1.0f);
    // During the countdown the camera starts from above.
    World_Reset();
    EXPECT_FLOAT_EQ(gCameraEye.x, -3.0f);
    EXPECT_FLOAT_EQ(gCameraEye.z, 18.0f);
}

TEST_F(GameFlowTest, MsToSeconds) {
    EXPECT_FLOAT_EQ(MsToSeconds(1500), 1.5001f);
    EXPECT_EQ(MsToSeconds(0), 0.1f * 0.001f);
}

} // namespace
