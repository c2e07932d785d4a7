/*
 * Drives the game state machine and the screen fade frame by frame and checks the order of their
 * effects. The states and hooks append a line to one shared trace, which the tests compare as a
 * whole, so extra or repeated calls fail too. A frame steps the state switch first and then, if a
 * state is active, updates and draws the fade. Time moves only when a test sets the clock. The
 * state and fade variables are globals, so the fixture resets them before each of its tests.
 */
#include "core/clock.h"
#include "core/gamestate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gTrace;

class TraceState : public CGameState {
public:
    explicit TraceState(const char* name) : name_(name) {}
    HRESULT Init() override {
        gTrace.push_back(std::string("init ") + name_);
        return 0;
    }
    HRESULT Close() override {
        gTrace.push_back(std::string("close ") + name_);
        return 0;
    }

private:
    // Only the pointer is kept, so the name has to outlive the state. The tests pass literals.
    const char* name_;
};

// Colours are traced in decimal: 0xFF000000 appears as 4278190080.
void RecordClear(uint32_t argb) {
    gTrace.push_back("clear " + std::to_string(argb));
}
void RecordOverlay(uint32_t argb) {
    gTrace.push_back("overlay " + std::to_string(argb));
}
void RecordQuit() {
    gTrace.push_back("quit");
}
void RecordVolumes(float level) {
    gTrace.push_back("volumes " + std::to_string(level));
}

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTrace.clear();
        gGameState = gPrevState = gNextState = nullptr;
        gStateSwitchPhase = 0;
        gFadeLevel = 1.0f;
        gFadeLastLevel = 1.0f;
        gFadeColor = gFadePendingColor = 0xFF000000u;
        gFadeStart = 0.0f;
        gFadePhase = FADE_VISIBLE;
        gFadeSwitchPending = 0;
        gFadePendingState = nullptr;
        gClockTime = 0.0f;
        // The volume hook is left null here, so traces hold no volume lines unless a test installs
        // its own hooks.
        SGameStateHooks hooks = {RecordClear, RecordOverlay, nullptr, RecordQuit};
        GameState_SetHooks(hooks);
    }
    void TearDown() override { GameState_SetHooks(SGameStateHooks{}); }

    // One frame as the main loop runs it while it has the focus.
    void Frame() {
        GameState_Step();
        // Without a state there is nothing to fade, so the first frames of a start draw no
        // overlay.
        if (gGameState) {
            Fade_Update();
            Fade_Draw();
        }
    }
};

// With no earlier state there is nothing to clear or close. The first frame only lets the switch
// advance, and Init follows in the second.
TEST_F(GameStateTest, FirstSwitchShowsOneFrameWithoutClearThenInits) {
    TraceState intro("intro");
    gGameState = nullptr;
    ChangeState(&intro);
    Frame();
    EXPECT_EQ(gGameState, nullptr);
    EXPECT_TRUE(gTrace.empty());
    Frame();
    EXPECT_EQ(gGameState, &intro);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"init intro"}));
}

TEST_F(GameStateTest, SwitchBetweenStatesClearsInFadeColourThenClosesAndInits) {
    TraceState menu("menu"), game("game");
    gGameState = &menu;
    gFadeColor = 0xFF123456u;
    ChangeState(&game);
    EXPECT_EQ(gGameState, &menu) << "the request alone changes nothing";
    Frame();
    Frame();
    Frame();
    // 4279383126 is 0xFF123456, the fade colour set above. The old state closes before the new one
    // starts, and the fade level of 1 adds no overlay lines.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"clear 4279383126", "close menu", "init game"}));
    EXPECT_EQ(gStateSwitchPhase, 0);
}

TEST_F(GameStateTest, SwitchToNoStateRequestsQuit) {
    TraceState menu("menu");
    gGameState = &menu;
    ChangeState(nullptr);
    Frame();
    Frame();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"clear 4278190080", "close menu", "quit"}));
}

TEST_F(GameStateTest, FadeOutToQuitIsBlackWhateverColourWasSet) {
    TraceState menu("menu");
    gGameState = &menu;
    Fade_SetColor(0xFFFFFFFFu);
    FadeToState(nullptr);
    EXPECT_EQ(gFadePhase, FADE_OUT);
    EXPECT_EQ(gStateSwitchPhase, 0) << "the switch waits for the fade-out";
    // A full fade takes 0.44 seconds, so 0.22 is halfway and gives level 0.5.
    gClockTime = 0.22f;
    Frame();
    EXPECT_FLOAT_EQ(gFadeLevel, 0.5f);
    gClockTime = 0.44f;
    Frame();
    EXPECT_EQ(gFadePhase, FADE_COVERED);
    EXPECT_EQ(gFadeColor & 0x00FFFFFFu, 0u);
    // The step ran before the fade update in this frame, so the switch has only been requested. It
    // needs the two frames below to reach the quit.
    EXPECT_EQ(gStateSwitchPhase, 2);
    Frame();
    Frame();
    EXPECT_EQ(gTrace.back(), "quit");
}

// Reversing a running fade keeps its level, while starting from a resting phase begins at the
// opposite end. Fading in from visible therefore restarts at 0 and reaches 0.11 / 0.44 = 0.25.
TEST_F(GameStateTest, FadeTable) {
    struct Row {
        const char* name;
        int startPhase;
        float startLevel;
        bool fadeIn;
        float now;
        float expectLevel;
        int expectPhase;
    };
    const Row rows[] = {
        {"out from visible, halfway", FADE_VISIBLE, 1.0f, false, 0.22f, 0.5f, FADE_OUT},
        {"out from visible, done", FADE_VISIBLE, 1.0f, false, 0.5f, 0.0f, FADE_COVERED},
        {"in from covered starts covered", FADE_COVERED, 0.0f, true, 0.0f, 0.0f, FADE_IN},
        {"in from visible restarts covered", FADE_VISIBLE, 1.0f, true, 0.11f, 0.25f, FADE_IN},
        {"out from covered restarts visible", FADE_COVERED, 0.0f, false, 0.0f, 1.0f, FADE_OUT},
        {"in reverses a fade-out", FADE_OUT, 0.25f, true, 0.0f, 0.25f, FADE_IN},
        {"out reverses a fade-in", FADE_IN, 0.75f, false, 0.0f, 0.75f, FADE_OUT},
        {"in done", FADE_COVERED, 0.0f, true, 0.5f, 1.0f, FADE_VISIBLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gFadePhase = row.startPhase;
        gFadeLevel = row.startLevel;
        gClockTime = 10.0f;
        // The start time is moved back to fit the level. A fade-out at 0.25 and a fade-in at 0.75
        // both began 0.75 * 0.44 = 0.33 seconds ago.
        gFadeStart = row.startPhase == FADE_OUT
                         ? gClockTime - (1.0f - row.startLevel) * gFadeDuration
                         : gClockTime - row.startLevel * gFadeDuration;
        if (row.fadeIn)
            Fade_In();
        else
            Fade_Out();
        gClockTime = 10.0f + row.now;
        Fade_Update();
        // The tolerance covers float rounding, which is coarser with the clock near 10 than near
        // 0.
        EXPECT_NEAR(gFadeLevel, row.expectLevel, 1e-5f);
        EXPECT_EQ(gFadePhase, row.expectPhase);
    }
}

TEST_F(GameStateTest, OverlayAlphaFollowsLevelWithFadeColour) {
    gFadeColor = 0xFF102030u;
    gFadeLevel = 0.5f;
    Fade_Draw();
    gFadeLevel = 1.0f;
    Fade_Draw();
    // Level 0.5 gives alpha 127.5, cut to 0x7F. The second draw, at level 1, leaves no line
    // because nothing is covered.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"overlay " + std::to_string(0x7F102030u)}));
}

TEST_F(GameStateTest, SetColorWaitsForRunningFade) {
    Fade_Out();
    Fade_SetColor(0xFFFF0000u);
    EXPECT_EQ(gFadeColor, 0xFF000000u);
    // Well past the 0.44 seconds of the fade, so the update finishes it and takes over the waiting
    // colour.
    gClockTime = 1.0f;
    Fade_Update();
    EXPECT_EQ(gFadeColor, 0xFFFF0000u);
}

TEST_F(GameStateTest, VolumesFollowOnlyChangedLevels) {
    SGameStateHooks hooks = {nullptr, nullptr, RecordVolumes, nullptr};
    GameState_SetHooks(hooks);
    Fade_Out();
    // No time has passed, so the level still equals the last one reported and the hook stays
    // silent.
    Fade_Update();
    gClockTime = 0.44f;
    Fade_Update();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"volumes " + std::to_string(0.0f)}));
}

TEST(Loading, ProgressIsOneWithoutTotalAndNeverAboveOne) {
    gLoadDone = 0;
    Loading_SetTotal(0);
    EXPECT_FLOAT_EQ(Loading_GetProgress(), 1.0f);
    Loading_SetTotal(2);
    Loading_Step();
    EXPECT_FLOAT_EQ(Loading_GetProgress(), 0.5f);
    Loading_Step();
    Loading_Step();
    // The count itself is not capped: three steps of two are kept as 3, while the progress stays
    // at 1.
    EXPECT_EQ(Loading_GetDone(), 3);
    EXPECT_FLOAT_EQ(Loading_GetProgress(), 1.0f);
}

} // namespace
