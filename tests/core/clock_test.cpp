/*
 * Runs the frame clock on a fake counter, so each test decides how long a frame took. Timer_Start
 * sets the reference point, Timer_Update measures the frame since then and moves the clocks, and
 * Timer_SetDelta steps them by a given time instead. The clock's state is global, so the fixture
 * sets it before each test.
 */
#include "core/appstate.h"
#include "core/clock.h"

#include <gtest/gtest.h>

namespace {

// A performance counter that only moves when the test says so, in microseconds.
int64_t gFakeCounter = 0;

BOOL FakeCounter(LARGE_INTEGER* value) {
    value->QuadPart = gFakeCounter;
    return TRUE;
}

BOOL FakeFrequency(LARGE_INTEGER* value) {
    // A million ticks a second make one tick a microsecond.
    value->QuadPart = 1000000;
    return TRUE;
}

void AdvanceSeconds(double seconds) {
    // Adding 0.5 rounds to the nearest tick, so a product just below a whole number does not lose
    // one.
    gFakeCounter += static_cast<int64_t>(seconds * 1e6 + 0.5);
}

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override {
        gFakeCounter = 1000000000;
        Timer_SetCounterSource(FakeCounter, FakeFrequency);
        // Tests begin with the clock unmeasured, where it counts frames at gClockFps; those that
        // want measured time call Timer_Start themselves.
        gClockMeasured = 0;
        gClockFps = 60;
        gTimeScale = 1.0f;
        gFrameCount = gTotalFrames = 0;
        gClockTime = gTotalTime = 0.0f;
        gFps = gFpsSmoothed = 0.0f;
        gAppHasFocus = 1;
    }
    void TearDown() override {
        Timer_SetCounterSource(nullptr, nullptr);
        gAppHasFocus = 0;
    }
};

} // namespace

TEST_F(FrameClock, MeasuredFramesTable) {
    struct Case {
        const char* name;
        int focus;
        double frameSeconds;
        float clockAdvance;
        float frameDelta;
    };
    // Two limits act separately. Above 0.1 s the game's step becomes 0.09876 while the clock
    // follows up to 0.5 s, so a 2 s frame moves the clock by 0.5. A step of zero also gets the
    // substitute, which keeps gFrameDelta above zero while the application has focus.
    const Case cases[] = {
        {"short frame", 1, 0.016, 0.016f, 0.016f},
        {"frame of exactly 0.1 s", 1, 0.1, 0.1f, 0.1f},
        {"0.3 s frame: clock follows, game steps the substitute", 1, 0.3, 0.3f, 0.09876f},
        {"2 s frame: clock capped at 0.5 s", 1, 2.0, 0.5f, 0.09876f},
        {"frame that took no time", 1, 0.0, 0.0f, 0.09876f},
        {"no focus: everything stands", 0, 0.3, 0.0f, 0.0f},
        {"no focus, short frame", 0, 0.016, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAppHasFocus = 1;
        Timer_Start();
        Timer_Update(); // a frame of no time, so the clock has a history
        gAppHasFocus = c.focus;
        const float clockBefore = gClockTime;
        const float totalBefore = gTotalTime;
        AdvanceSeconds(c.frameSeconds);
        Timer_Update();
        EXPECT_NEAR(gClockTime - clockBefore, c.clockAdvance, 1e-6f);
        // The total runs on through all cases, so its float steps get coarser and the tolerance is
        // wider.
        EXPECT_NEAR(gTotalTime - totalBefore, c.clockAdvance, 1e-5f);
        EXPECT_FLOAT_EQ(gFrameDelta, c.frameDelta);
        // The precise delta is the raw measurement: neither the cap nor the lost focus changes it.
        EXPECT_NEAR(gPreciseDelta, static_cast<float>(c.frameSeconds), 1e-6f);
    }
}

TEST_F(FrameClock, StartRestartsClockTimeButNotTotalTime) {
    Timer_Start();
    AdvanceSeconds(0.05);
    Timer_Update();
    AdvanceSeconds(0.05);
    Timer_Update();
    EXPECT_NEAR(gClockTime, 0.1f, 1e-6f);
    EXPECT_EQ(gFrameCount, 2);
    const float total = gTotalTime;

    AdvanceSeconds(3.0); // time between two states does not count
    // Starting again takes a new reference point, which drops the 3 seconds.
    Timer_Start();
    EXPECT_EQ(gClockTime, 0.0f);
    EXPECT_EQ(gFrameCount, 0);
    AdvanceSeconds(0.02);
    Timer_Update();
    EXPECT_NEAR(gClockTime, 0.02f, 1e-6f);
    EXPECT_NEAR(gTotalTime, total + 0.02f, 1e-5f);
    // Two frames before the restart and one after it.
    EXPECT_EQ(gTotalFrames, 3);
}

TEST_F(FrameClock, FpsIsSmoothedFromTheAssumedRate) {
    Timer_Start();
    EXPECT_EQ(gFps, 60.0f);
    AdvanceSeconds(0.02);
    Timer_Update();
    EXPECT_FLOAT_EQ(gFps, 50.0f);
    // 54 + 5 = 59: a new frame counts for a tenth.
    EXPECT_FLOAT_EQ(gFpsSmoothed, 0.9f * 60.0f + 0.1f * 50.0f);
    AdvanceSeconds(0.0); // no rate from a frame of no time
    Timer_Update();
    EXPECT_FLOAT_EQ(gFps, 50.0f);
}

TEST_F(FrameClock, BeforeStartTheClockCountsFrames) {
    // The counter stands, so only the counted frames move the clocks.
    for (int i = 0; i < 30; ++i)
        Timer_Update();
    EXPECT_EQ(gClockMeasured, 0);
    EXPECT_FLOAT_EQ(gClockTime, 30.0f / 60.0f);
    EXPECT_FLOAT_EQ(gTotalTime, 30.0f / 60.0f);
    EXPECT_FLOAT_EQ(gFrameDelta, 0.09876f);

    gTimeScale = 2.0f;
    Timer_Update();
    // The scale applies to the whole counted time, not just to the new frame: the clock jumps from
    // 0.5 to about 1.033.
    EXPECT_FLOAT_EQ(gClockTime, 31.0f / 60.0f * 2.0f);

    // The measured delta of the frame is added behind the counted time.
    gTimeScale = 1.0f;
    AdvanceSeconds(0.01);
    Timer_Update();
    EXPECT_NEAR(gClockTime, 32.0f / 60.0f + 0.01f, 1e-6f);
    EXPECT_FLOAT_EQ(gFrameDelta, 0.01f);
}

TEST_F(FrameClock, SetDeltaUsesTheGivenStep) {
    struct Case {
        const char* name;
        int focus;
        float delta;
        float clockAdvance;
        float frameDelta;
    };
    // The clocks take the given step whole, and the substitute follows the same rule as for
    // measured frames.
    const Case cases[] = {
        {"normal step", 1, 0.02f, 0.02f, 0.02f},
        {"long step: clocks advance by it, game steps the substitute", 1, 0.3f, 0.3f, 0.09876f},
        {"zero step", 1, 0.0f, 0.0f, 0.09876f},
        {"no focus", 0, 0.02f, 0.0f, 0.0f},
    };
    Timer_Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAppHasFocus = c.focus;
        // The clocks are not restarted between cases, so only differences are compared.
        const float clockBefore = gClockTime;
        const float totalBefore = gTotalTime;
        Timer_SetDelta(c.delta);
        EXPECT_NEAR(gClockTime - clockBefore, c.clockAdvance, 1e-6f);
        EXPECT_NEAR(gTotalTime - totalBefore, c.clockAdvance, 1e-6f);
        EXPECT_FLOAT_EQ(gFrameDelta, c.frameDelta);
    }
}

TEST_F(FrameClock, MeasureDeltaSumsPreciseTime) {
    Timer_Start();
    AdvanceSeconds(0.25);
    Timer_MeasureDelta();
    AdvanceSeconds(0.5);
    Timer_MeasureDelta();
    // The delta holds the last interval alone, while gPreciseTime adds up 0.25 + 0.5.
    EXPECT_FLOAT_EQ(gPreciseDelta, 0.5f);
    EXPECT_NEAR(gPreciseTime, 0.75, 1e-9);
    Timer_Reset();
    EXPECT_EQ(gPreciseTime, 0.0);
}
