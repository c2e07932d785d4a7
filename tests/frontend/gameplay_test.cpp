// The playing state's pieces that need no level store: the timeline's tick step and
// labels, the seek and speed zones, the speed snap by drag, the cursor rule, chart
// positions, tutorial hint fades and anchors, and the network page's line.
#include "frontend/gamemenus.h"
#include "frontend/gameplay.h"
#include "frontend/networkpage.h"
#include "frontend/tutorials.h"

#include "core/appstate.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "gamescreen/gameresources.h"
#include "inputaudio/input.h"
#include "platform/base/win32.h"
#include "platform/win32/files.h"
#include "world/gameflow.h"
#include "world/level.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds hand-worked inputs to the replay timeline, the cursor rule, text buttons, chart labels,
// tutorial hints and the network line. Much of this code talks through globals: a test sets the
// screen size, replay length, options and gInput, calls one function as a frame would, and reads
// the result from other globals. Timeline tests call Replay_ChooseTickStep after setting width and
// length, as it derives the timeline's width and step from them. The two fixtures set their state
// before each test and put replay, speed and cursor values back afterwards.
TEST(ReplayTimeline, TickStepIsTheFirstThatLeavesFiftyPixelsBetweenTicks) {
    // 800 pixels wide: a timeline of 800 x 540 / 640 = 675 pixels.
    struct {
        float length;
        float step;
    } const cases[] = {
        {0.0f, 1.0f},    // no tick at all
        {10.0f, 1.0f},   // 10 ticks, 67 px apart
        {20.0f, 2.0f},   // 1 s gives 33 px; 2 s gives 10 ticks
        {60.0f, 5.0f},   // 12 ticks, 56 px
        {600.0f, 60.0f}, // 30 s gives 20 ticks (33 px); 60 s 10 ticks
        {1e6f, 1800.0f}, // nothing qualifies
    };
    // Ticks lie 675 x step / length pixels apart, with both times in seconds. For 1e6 s even 1800
    // gives only about 1.2 pixels, so that step is the fallback when none reaches fifty.
    for (const auto& c : cases)
        EXPECT_EQ(Replay_TickStepFor(c.length, 675), c.step) << c.length;

    gScreenWidth = 800;
    // 20 s, the third row of the table, now by way of the globals.
    gReplay.timeMs = 20000;
    Replay_ChooseTickStep();
    EXPECT_EQ(gTimelineWidth, 675);
    EXPECT_EQ(gTimelineStep, 2.0f);
    gReplay.timeMs = 0;
}

TEST(ReplayTimeline, LabelsInSecondsMinutesAndHours) {
    struct {
        int seconds;
        const char* text;
    } const cases[] = {{0, "0s"},        {59, "59s"},      {60, "1m0s"},     {125, "2m5s"},
                       {3599, "59m59s"}, {3600, "1h0m0s"}, {3725, "1h2m5s"}, {7322, "2h2m2s"}};
    // Once a unit appears, the smaller ones follow even at zero, as in 3600. For 3725 the parts
    // are 1 x 3600 + 2 x 60 + 5.
    for (const auto& c : cases) {
        char text[32];
        Replay_FormatTickLabel(text, sizeof(text), c.seconds);
        EXPECT_STREQ(text, c.text);
    }
}

// A ten-second replay at normal speed with no drag running. Two speeds are kept apart: a drag
// moves gReplaySpeedTarget freely, while gReplaySpeed holds the value snapped to quarters.
class TimelineInput : public ::testing::Test {
protected:
    void SetUp() override {
        gScreenWidth = 800;
        gScreenHeight = 600;
        gInput = CInput();
        gReplay.timeMs = 10000;
        Replay_ChooseTickStep();
        gReplaySpeedTarget = 1.0f;
        gReplaySpeed = 1.0f;
        gReplaySpeedDrag = 0;
    }
    void TearDown() override {
        gReplay.timeMs = 0;
        gReplaySpeedTarget = gReplaySpeed = 1.0f;
        gReplaySpeedDrag = 0;
    }
};

TEST_F(TimelineInput, TheSpeedZoneLiesBesideTheBarAndClearOfIt) {
    for (int w : {640, 800, 1024, 1920}) {
        gScreenWidth = w;
        gScreenHeight = w * 3 / 4;
        Replay_ChooseTickStep();
        const SScreenZone seek = Replay_SeekZone();
        const SScreenZone speed = Replay_SpeedZone();
        EXPECT_EQ(speed.left, w / 2 + 30);
        EXPECT_EQ(speed.right, w / 2 + 148);
        EXPECT_EQ(speed.bottom - speed.top, 26);
        EXPECT_GE(speed.top, 0);
        // Screen y grows downwards, so the speed zone has to end above the top of the seek zone.
        EXPECT_LT(speed.bottom, seek.top) << "one press would both seek and drag";
        EXPECT_LT(speed.bottom, gScreenHeight - 50) << "the timeline panel is the bottom 50 px";
    }
}

TEST_F(TimelineInput, SeekTimeFollowsTheBarAndClamps) {
    // The left edge is 400 - 337 = 63, as the halving drops the remainder. The ticks start 15
    // pixels in from either end, which leaves 645 pixels for the whole length.
    const int x0 = 400 - 675 / 2;
    EXPECT_FLOAT_EQ(Replay_SeekTimeAt(x0 + 15), 0.0f);
    // 645 / 2 is 322 in whole numbers, so the expected time is just under 5 s.
    EXPECT_FLOAT_EQ(Replay_SeekTimeAt(x0 + 15 + 645 / 2), 10.0f * 322.0f / 645.0f);
    EXPECT_FLOAT_EQ(Replay_SeekTimeAt(x0 + 675 - 15), 10.0f);
    EXPECT_FLOAT_EQ(Replay_SeekTimeAt(x0), 0.0f);        // left of the first tick
    EXPECT_FLOAT_EQ(Replay_SeekTimeAt(x0 + 675), 10.0f); // past the end
    // A replay of no length (a downloaded one carries the server's tick count) seeks to 0.
    gReplay.timeMs = 0;
    EXPECT_FLOAT_EQ(Replay_SeekTimeAt(x0 + 600), 0.0f);
}

TEST_F(TimelineInput, DraggingInTheSpeedZoneSnapsTheSpeedToQuarters) {
    const SScreenZone zone = Replay_SpeedZone();
    gInput.pointerX = (zone.left + zone.right) / 2;
    gInput.pointerY = (zone.top + zone.bottom) / 2;
    gInput.buttonPressed[0] = 1;
    gInput.mouseDX = 0.025f; // x 4: +0.1
    Replay_HandleSeekAndSpeed();
    EXPECT_EQ(gReplaySpeedDrag, 1);
    EXPECT_FLOAT_EQ(gReplaySpeedTarget, 1.1f);
    // 1.1 is 4.4 quarters, which rounds to 4, so the played speed hasn't moved yet.
    EXPECT_FLOAT_EQ(gReplaySpeed, 1.0f);

    // The press lasts one frame only; from here gReplaySpeedDrag alone keeps the drag going until
    // the release.
    gInput.buttonPressed[0] = 0;
    gInput.mouseDX = 0.0075f; // to 1.13
    Replay_HandleSeekAndSpeed();
    EXPECT_NEAR(gReplaySpeedTarget, 1.13f, 1e-5f);
    // 1.13 is 4.52 quarters and rounds to 5. Small moves add up because they go to the unsnapped
    // target; added to the snapped 1.0, this 0.03 would round away again.
    EXPECT_FLOAT_EQ(gReplaySpeed, 1.25f);

    // Adds 40, far past the upper limit of 4.
    gInput.mouseDX = 10.0f;
    Replay_HandleSeekAndSpeed();
    EXPECT_FLOAT_EQ(gReplaySpeedTarget, 4.0f);
    EXPECT_FLOAT_EQ(gReplaySpeed, 4.0f);

    gInput.mouseDX = 0.0f;
    gInput.buttonReleased[0] = 1;
    Replay_HandleSeekAndSpeed();
    EXPECT_EQ(gReplaySpeedDrag, 0);
    gInput.buttonReleased[0] = 0;
    // Would pull the target down by 40 if the drag were still running.
    gInput.mouseDX = -10.0f;
    Replay_HandleSeekAndSpeed();
    EXPECT_FLOAT_EQ(gReplaySpeedTarget, 4.0f) << "the drag has ended";
}

TEST_F(TimelineInput, APressOutsideBothZonesStartsNoDrag) {
    const SScreenZone seek = Replay_SeekZone();
    gInput.pointerX = seek.left - 5;
    gInput.pointerY = seek.top;
    gInput.buttonPressed[0] = 1;
    // Would add 4 to the target if this press had started a drag.
    gInput.mouseDX = 1.0f;
    Replay_HandleSeekAndSpeed();
    EXPECT_EQ(gReplaySpeedDrag, 0);
    EXPECT_FLOAT_EQ(gReplaySpeed, 1.0f);
}

// The cursor rule: shown in windowed mode and while watching; in full-screen live play
// the setting decides, 0 hiding it unless the " Menu " button is hovered for a moment.
class CursorRule : public ::testing::Test {
protected:
    void SetUp() override {
        gGamePaused = 0;
        gScreenWidth = 800;
        gScreenHeight = 600;
        // At this frame time a hovered frame adds 0.5 to the cursor timer and a frame without
        // hover takes 0.1 off.
        gFrameDelta = 0.05f;
        gInput = CInput();
        gMenuButton = {};
        gCursorTimer = 0.0f;
        gShowCursor = 1;
        gReplay.state = REPLAY_RECORDING;
    }
    void TearDown() override {
        gReplay.state = REPLAY_IDLE;
        gWindowed = 1;
        gOptions = gDefaultOptions;
        gShowCursor = 1;
    }
};

TEST_F(CursorRule, WindowedFullScreenSettingAndHover) {
    // Setting 1 shows the cursor in full screen, while 2 keeps it hidden even after three hovered
    // frames, where 0 shows it after two.
    struct {
        int windowed;
        uint32_t setting;
        int hovered;
        int frames;
        int shown;
    } const cases[] = {
        {1, 0, 0, 1, 1},
        {1, 1, 0, 1, 1},
        {1, 2, 0, 1, 1},
        {1, 2, 1, 1, 1},
        {0, 1, 0, 1, 1},
        {0, 1, 1, 1, 1},
        {0, 2, 0, 1, 0},
        {0, 2, 1, 3, 0},
        {0, 0, 0, 1, 0}, // away from the corner:
                         // hidden
        {0, 0, 1, 1, 0}, // hovered for 0.05 s: the timer is at 0.5
        {0, 0, 1, 2, 1}, // hovered for 0.1 s: shown
    };
    for (const auto& c : cases) {
        // Called again for each row so that the timer and the shown flag left by one row don't
        // carry over to the next.
        SetUp();
        gWindowed = c.windowed;
        gOptions.cursorMode = c.setting;
        gMenuButton.hovered = c.hovered;
        gInput.pointerX = 400;
        gInput.pointerY = 100;
        for (int i = 0; i < c.frames; ++i)
            Game_UpdateCursor();
        EXPECT_EQ(gShowCursor, c.shown)
            << "windowed " << c.windowed << " setting " << c.setting << " hovered " << c.hovered;
    }
}

TEST_F(CursorRule, AfterHoverTheCursorStaysNearTheCornerAndFades) {
    gWindowed = 0;
    gOptions.cursorMode = 0;
    gMenuButton.hovered = 1;
    Game_UpdateCursor();
    Game_UpdateCursor();
    ASSERT_EQ(gShowCursor, 1);
    gMenuButton.hovered = 0;
    gInput.pointerX = 100; // 100 px from the bottom-left corner
    gInput.pointerY = 550;
    Game_UpdateCursor(); // 1.0 - 0.1
    EXPECT_EQ(gShowCursor, 1);
    // The frame before left the timer at 0.9, so ten more steps of 0.1 run it out.
    for (int i = 0; i < 10; ++i)
        Game_UpdateCursor();
    EXPECT_EQ(gShowCursor, 0);
    // Watching a replay in full screen: shown.
    gReplay.state = REPLAY_PLAYING;
    // Watching wins over both the setting 0 and the timer that has run out.
    Game_UpdateCursor();
    EXPECT_EQ(gShowCursor, 1);
}

TEST(TextButton, LayoutByAlignmentAndTheHighlight) {
    // No font is loaded: the caption is 0 pixels wide and the button 44.
    struct {
        int alignment;
        int left;
    } const cases[] = {{TEXTBUTTON_LEFT, 100}, {TEXTBUTTON_CENTRE, 78}, {TEXTBUTTON_RIGHT, 56}};
    // The given x is the left edge, the middle or the right edge: 100, 100 - 22 = 78 or 100 - 44 =
    // 56. The given y is the middle, 22 pixels from top and bottom.
    for (const auto& c : cases) {
        CTextButton button = {};
        button.Set(100, 300, " Menu ", c.alignment, 1);
        EXPECT_EQ(button.left, c.left);
        EXPECT_EQ(button.right, c.left + 44);
        EXPECT_EQ(button.top, 278);
        EXPECT_EQ(button.bottom, 322);
        EXPECT_STREQ(button.text, " Menu ");
    }
    gInput = CInput();
    CTextButton button = {};
    button.Set(100, 300, "x", TEXTBUTTON_LEFT, 1);
    gInput.pointerX = 144; // the right edge counts
    gInput.pointerY = 322;
    button.Update(0.05f);
    EXPECT_EQ(button.hovered, 1);
    // The highlight moves by 10 per second: 0.05 s gives 0.5, a further 0.2 s would reach 2.5 and
    // stops at 1, and 0.03 s without hover takes off 0.3.
    EXPECT_FLOAT_EQ(button.highlight, 0.5f);
    button.Update(0.2f);
    EXPECT_FLOAT_EQ(button.highlight, 1.0f);
    gInput.pointerX = 145;
    button.Update(0.03f);
    EXPECT_EQ(button.hovered, 0);
    EXPECT_FLOAT_EQ(button.highlight, 0.7f);
    gInput = CInput();
}

TEST(ChartPositions, OrdinalByTheLastDigitAndNotCharted) {
    // Positions from zero up count from zero, so 10 prints as 11, and the last digit alone picks
    // the ending. -1 is "n/a" in both charts; a lower value is "n/a" in a local chart, but a
    // global one prints it without its sign, -4 as "4th".
    struct {
        int position;
        int global;
        const char* text;
    } const cases[] = {
        {0, 0, "1st"},   {1, 0, "2nd"},   {2, 0, "3rd"},   {3, 0, "4th"},  {10, 0, "11st"},
        {11, 0, "12nd"}, {12, 0, "13rd"}, {21, 0, "22nd"}, {-1, 0, "n/a"}, {-4, 0, "n/a"},
        {-1, 1, "n/a"},  {-4, 1, "4th"},  {-2, 1, "2nd"},  {0, 1, "1st"},  {19, 1, "20th"},
    };
    for (const auto& c : cases) {
        char text[16];
        Chart_FormatPosition(text, sizeof(text), c.position, c.global);
        EXPECT_STREQ(text, c.text) << c.position << (c.global ? " global" : " local");
    }
}

TEST(TutorialHints, FadeInAndOutOverAThirdOfASecond) {
    const STutorialHint* hints = gTutorials[0].hints;
    // Starting at -1 s: fully shown when the level clock starts.
    EXPECT_FLOAT_EQ(Tutorial_HintAlpha(hints[0], 0.0f), 1.0f);
    // 0.15 s after the start at -1 s is half of a 0.3 s fade.
    EXPECT_FLOAT_EQ(Tutorial_HintAlpha(hints[0], -0.85f), 0.5f);
    // Cross-fade at 6.2 s: the first fades out as the second fades in.
    EXPECT_NEAR(Tutorial_HintAlpha(hints[0], 6.05f), 0.5f, 1e-4f);
    EXPECT_NEAR(Tutorial_HintAlpha(hints[1], 6.35f), 0.5f, 1e-4f);
    // At the changeover itself both hints are at zero: one has finished fading as the other
    // begins.
    EXPECT_FLOAT_EQ(Tutorial_HintAlpha(hints[0], 6.2f), 0.0f);
    EXPECT_FLOAT_EQ(Tutorial_HintAlpha(hints[1], 6.2f), 0.0f);
    EXPECT_FLOAT_EQ(Tutorial_HintAlpha(hints[1], 9.0f), 1.0f);
    EXPECT_FLOAT_EQ(Tutorial_HintAlpha(hints[4], 9.0f), 0.0f) << "an empty record";
}

TEST(TutorialHints, TablesHoldTheThreeTutorials) {
    EXPECT_EQ(gTutorials[0].levelUID, 0x5968165Fu);
    EXPECT_EQ(gTutorials[1].levelUID, 0x594816DFu);
    EXPECT_EQ(gTutorials[2].levelUID, 0x595016FFu);
    EXPECT_STREQ(gTutorials[2].title, "Tutorial - Holes");
    // Counts the records with a text. Unused places in the hint arrays stay blank, so the array
    // size doesn't give the number of hints.
    int used[3] = {0, 0, 0};
    for (int t = 0; t < 3; ++t)
        for (const STutorialHint& hint : gTutorials[t].hints)
            used[t] += hint.text[0] ? 1 : 0;
    EXPECT_EQ(used[0], 4);
    EXPECT_EQ(used[1], 3);
    EXPECT_EQ(used[2], 4);
}

TEST(TutorialHints, AnAnchorPastTheCountTakesTheLastObjectAndNoneSkips) {
    // The object lists are global, so the level is cleared before parsing and again at the end.
    Level_Clear();
    Level_Parse("ball -1 -1 0.3\nball 2 3 0.25\nfinish 1 1 0.9 1\n", "Levels\\");
    float x = 0, y = 0, z = 0;
    // Index 5 with two balls falls back to the second one, at 2, 3.
    ASSERT_EQ(Tutorial_HintObject(HINT_AT_BALL, 5, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 3.0f);
    EXPECT_FLOAT_EQ(z, 0.5f) << "raised to twice the radius";
    ASSERT_EQ(Tutorial_HintObject(HINT_AT_FINISH, 1, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(Tutorial_HintObject(HINT_AT_HOLE, 0, &x, &y, &z), 0) << "no hole in this level";
    EXPECT_EQ(Tutorial_HintObject(HINT_AT_BAR, 0, &x, &y, &z), 0);
    Level_Clear();
}

TEST(NetworkLine, MinutesHoursDaysAndTheFuture) {
    // Divisions drop the remainder: 1439 / 60 is 23 hours, and 44639 / 1440 is still 30 days. From
    // 31 x 1440 = 44640 on, the text only says more than 30. Zero and negative minutes give an
    // empty line.
    struct {
        int64_t minutes;
        const char* text;
    } const cases[] = {
        {0, ""},
        {1, "(1 minute(s) since last update)"},
        {59, "(59 minute(s) since last update)"},
        {60, "(1 hour(s) since last update)"},
        {1439, "(23 hour(s) since last update)"},
        {1440, "(1 day(s) since last update)"},
        {44639, "(30 day(s) since last update)"},
        {44640, "(>30 day(s) since last update)"},
        {-5, ""},
    };
    for (const auto& c : cases) {
        char text[64];
        NetworkPage_SinceText(text, sizeof(text), c.minutes);
        EXPECT_STREQ(text, c.text) << c.minutes;
    }
}

TEST(NetworkLine, MinutesSinceTheStoredSyncTime) {
    const int64_t now = 1700000000; // seconds since 1970
    Platform_SetWallClock(now);
    auto setLastSync = [](int64_t fileTime) {
        gOptions.lastSyncTime.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFF);
        gOptions.lastSyncTime.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    };
    const int64_t nowFileTime = (now + 11644473600LL) * 10000000LL;
    setLastSync(0); // never synchronised
    // A stored zero means the year 1601, over 222 million minutes back, so "never" lands in the
    // more than 30 days case without a rule of its own.
    EXPECT_GT(NetworkPage_MinutesSinceSync(), 44640);
    setLastSync(nowFileTime - 59LL * 600000000LL);
    EXPECT_EQ(NetworkPage_MinutesSinceSync(), 59);
    setLastSync(nowFileTime - 1440LL * 600000000LL);
    EXPECT_EQ(NetworkPage_MinutesSinceSync(), 1440);
    setLastSync(nowFileTime + 10LL * 600000000LL); // the clock was turned back
    // The negative count is passed on as it is; the formatter turns it into an empty line.
    EXPECT_LT(NetworkPage_MinutesSinceSync(), 0);
    Platform_SetWallClock(-1);
    gOptions = gDefaultOptions;
}

} // namespace
