// The loading screen's phases on a fake clock, with a loader job the test controls: the
// switch to the menu comes no earlier than 0.2 s after the loader finished and never
// while a fade runs; the first load's total is raised to 50.
#include "frontend/intro.h"

#include "core/clock.h"
#include "core/gamestate.h"
#include "frontend/menustate.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> gRelease{0};
std::atomic<int> gJobRuns{0};

void HeldJob() {
    ++gJobRuns;
    while (!gRelease.load())
        Sleep(1);
}

class IntroPhases : public ::testing::Test {
protected:
    void SetUp() override {
        gRelease = 0;
        gJobRuns = 0;
        gIntroLoaderJob = HeldJob;
        gIntroPhase = INTRO_NOT_STARTED;
        gIntroJob = {};
        gFadePhase = FADE_VISIBLE;
        gStateSwitchPhase = 0;
        gFadeSwitchPending = 0;
        gNextState = nullptr;
        gFadePendingState = nullptr;
        gClockTime = 0.0f;
    }
    void TearDown() override {
        gRelease = 1;
        if (gIntroJob.thread) {
            WaitForSingleObject(gIntroJob.thread, INFINITE);
            CloseHandle(gIntroJob.thread);
            gIntroJob.thread = nullptr;
        }
        gIntroLoaderJob = Intro_LoaderThread;
        gFadePhase = FADE_VISIBLE;
        gFadeSwitchPending = 0;
        gFadePendingState = nullptr;
        gStateSwitchPhase = 0;
        gNextState = nullptr;
    }
    // Frames until the loader's done flag is seen (the thread ends on its own time).
    void AdvanceUntilDone() {
        for (int i = 0; i < 5000 && gIntroPhase == INTRO_LOADING; ++i) {
            Intro_Advance();
            if (gIntroPhase == INTRO_LOADING)
                Sleep(1);
        }
    }
};

TEST_F(IntroPhases, LoaderStartsOnlyOnceTheFadeInIsOver) {
    gFadePhase = FADE_IN;
    Intro_Advance();
    EXPECT_EQ(gIntroPhase, INTRO_NOT_STARTED);
    EXPECT_EQ(gIntroJob.thread, nullptr);
    gFadePhase = FADE_VISIBLE;
    Intro_Advance();
    EXPECT_EQ(gIntroPhase, INTRO_LOADING);
    EXPECT_NE(gIntroJob.thread, nullptr);
}

TEST_F(IntroPhases, WaitsForTheLoaderThenSwitchesAfterTheHold) {
    Intro_Advance();
    ASSERT_EQ(gIntroPhase, INTRO_LOADING);
    gClockTime = 3.0f;
    for (int i = 0; i < 20; ++i)
        Intro_Advance(); // the job is still running
    EXPECT_EQ(gIntroPhase, INTRO_LOADING);

    gRelease = 1;
    gClockTime = 4.0f;
    AdvanceUntilDone();
    ASSERT_EQ(gIntroPhase, INTRO_DONE);
    EXPECT_EQ(gJobRuns.load(), 1);
    EXPECT_EQ(gIntroJob.thread, nullptr); // joined and closed
    EXPECT_FLOAT_EQ(gIntroSwitchTime, 4.2f);

    struct Frame {
        float clock;
        int fade;
        int phase;
    } frames[] = {
        {4.1f, FADE_VISIBLE, INTRO_DONE}, // inside the hold
        {4.2f, FADE_VISIBLE, INTRO_DONE}, // at the hold's end: not past it
        {4.5f, FADE_OUT, INTRO_DONE},     // a fade runs: wait for it
        {4.5f, FADE_VISIBLE, INTRO_SWITCHING},
    };
    for (const Frame& f : frames) {
        gClockTime = f.clock;
        gFadePhase = f.fade;
        Intro_Advance();
        EXPECT_EQ(gIntroPhase, f.phase) << "clock " << f.clock << " fade " << f.fade;
    }
    EXPECT_EQ(gFadePendingState, &gsMenu);
}

TEST(IntroLoadingTotal, RaisedToFiftyWhenBelow) {
    struct Case {
        uint32_t stored;
        int total;
    } cases[] = {{0, 50}, {39, 50}, {49, 50}, {50, 50}, {63, 63}};
    for (const Case& c : cases)
        EXPECT_EQ(Intro_LoadingTotal(c.stored), c.total) << c.stored;
}

} // namespace
