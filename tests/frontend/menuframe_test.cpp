// The menu state's entry and the main widgets: the first Init decides the automatic sync
// once, the frame starts a due sync through the job seam (which refuses while no sync is
// registered), the header and the buttons open their pages, Exit asks before it ends.
#include "tests/frontend/menutest.h"

#include "core/settingsfile.h"
#include "frontend/autosync.h"
#include "frontend/gameplay.h"
#include "frontend/texttable.h"

namespace {

// Drives the real menu state, frame and pages without a device, and reads the results from their
// globals. Each test sets options and clock-relative times, enters through gsMenu.Init, then acts
// by pointer input, by a frame draw or by a direct call. The two counters stand behind the job
// hooks: one counts sync starts, the other plays the part of a running job. Because the menu
// objects and flags outlive a test, the fixture resets them on both sides.
int gSyncStarts = 0;
int gJobRuns = 0;

int CountingSync(int) {
    ++gSyncStarts;
    return 1;
}

int JobRuns() {
    return gJobRuns;
}

// FILETIME holds a 64-bit tick count in two halves: the cast to DWORD keeps the low 32 bits and
// the shift supplies the high ones. The count is made unsigned first so the shift brings in zeros.
FILETIME MinutesAgo(int64_t minutes) {
    const int64_t t = AutoSync_Now() - minutes * FILETIME_TICKS_PER_MINUTE;
    return FILETIME{static_cast<DWORD>(static_cast<uint64_t>(t)),
                    static_cast<DWORD>(static_cast<uint64_t>(t) >> 32)};
}

class MenuFrameTest : public menutest::MenuTest {
protected:
    // The base runs first because it clears the job hooks and starts the window manager. Setting
    // gMenuFirstInit to 1 lets the next Init make the sync decision again, whatever an earlier
    // test left.
    void SetUp() override {
        MenuTest::SetUp();
        gSyncStarts = 0;
        gJobRuns = 0;
        gAutoSyncDue = 0;
        gMenuFirstInit = 1;
    }
    // The menu closes while the window manager still runs, since the base TearDown shuts it down.
    void TearDown() override {
        gsMenu.Close();
        gMenuFirstInit = 1;
        gAutoSyncDue = 0;
        MenuTest::TearDown();
    }
    // The player must exist before Init, which otherwise puts up the welcome screen instead of the
    // frame.
    void StartWithPlayer() {
        AddPlayer("Ann");
        gsMenu.Init();
    }
};

TEST_F(MenuFrameTest, ADueSyncStartsOnceAndAReturnFromTheGameDecidesNothing) {
    SNetJobHooks hooks = {};
    hooks.startSync = CountingSync;
    NetJobs_SetHooks(hooks);
    gOptions.autoSync = AUTOSYNC_DAILY;
    // 2000 minutes is 33 hours 20 minutes, past the 1440 minutes of a day, so a daily sync is due.
    gOptions.lastSyncTime = MinutesAgo(2000);
    StartWithPlayer();
    EXPECT_EQ(gMenuFirstInit, 0);
    EXPECT_EQ(gSyncStarts, 1);
    EXPECT_EQ(gAutoSyncDue, 0) << "consumed by the frame";
    EXPECT_EQ(GetMainWidget(), &gMenuFrame);
    EXPECT_EQ(GetPage(), &gLevelBrowser) << "the frame opens on Play";

    // Back from the game: the sync is not decided again, though it would still be due.
    gsMenu.Close();
    // Both times go back 5000 minutes, almost three and a half days, so neither a recent sync nor
    // a recent attempt can explain the count staying at 1.
    gOptions.lastSyncTime = MinutesAgo(5000);
    gOptions.lastAutoSyncAttempt = MinutesAgo(5000);
    gsMenu.Init();
    EXPECT_EQ(gSyncStarts, 1);
}

TEST_F(MenuFrameTest, WithoutASyncLibraryADueSyncIsNotStartedAndNothingPretends) {
    gOptions.autoSync = AUTOSYNC_DAILY;
    gOptions.lastSyncTime = MinutesAgo(2000);
    StartWithPlayer();
    // The fixture installed empty hooks, so both requests return 0. The due flag is still cleared,
    // so the request does not linger.
    EXPECT_EQ(NetJobs_StartSync(1), 0);
    EXPECT_EQ(NetJobs_StartPackDownload(7), 0);
    EXPECT_EQ(gAutoSyncDue, 0);
}

TEST_F(MenuFrameTest, TheMenuTakesTheDetailSettingAsItOpens) {
    // Left over from a game built at another detail.
    gSceneDetail = 0.25f;
    gOptions.detail = 0.5f;
    StartWithPlayer();
    EXPECT_FLOAT_EQ(gSceneDetail, 0.5f);
    gsMenu.Close();
    // The second value differs from the 0.5 the first Init left, so the check passes only if this
    // Init copies the setting again.
    gOptions.detail = 0.0f;
    gsMenu.Init();
    EXPECT_FLOAT_EQ(gSceneDetail, 0.0f) << "every Init, not only the first";
}

TEST_F(MenuFrameTest, NoPlayerShowsTheWelcomeScreenWhichOpensNewPlayer) {
    gsMenu.Init();
    EXPECT_EQ(GetMainWidget(), &gWelcomeScreen);
    EXPECT_EQ(GetPage(), &gNewPlayerPage);
    EXPECT_EQ(gNewPlayerPage.mainAfterOk, &gMenuFrame);
}

TEST_F(MenuFrameTest, ButtonsOpenTheirPagesAndARightClickDoesNothing) {
    StartWithPlayer();
    // Play comes last because the frame already opens on it: as the first row it would pass
    // without any press. It also leaves the page that the right-click check expects.
    struct {
        int button;
        CGuiPage* page;
    } const rows[] = {{3, &gHelpPage}, {4, &gQuitPage}, {0, &gLevelBrowser}};
    for (const auto& row : rows) {
        const SGuiRect& r = gMenuFrame.buttons[row.button].absRect;
        Pointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pointer((r.left + r.right) / 2, (r.top + r.bottom) / 2, true);
        EXPECT_EQ(GetPage(), row.page) << row.button;
        EXPECT_EQ(gMenuFrame.buttons[row.button].checked, 1u);
        EXPECT_EQ(TakeSound(), GUISOUND_ENTER);
    }
    EXPECT_EQ(gMenuFrame.OnMessage(GM_RBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(GetPage(), &gLevelBrowser);
}

TEST_F(MenuFrameTest, TheHeaderOpensThePlayersPageButNotWhileAJobRuns) {
    StartWithPlayer();
    const SGuiRect zone = MenuFrame_HeaderZone();
    // The input is set by hand because Draw itself reads the header press. The Pointer helper
    // would clear the button before returning, while here it must stay pressed through both draws.
    gInput.pointerX = zone.left + 20;
    gInput.pointerY = zone.top + 20;
    gInput.buttonPressed[0] = true;

    // A job's dialog is up: the press is the dialog's (its Cancel), not the header's.
    SNetJobHooks hooks = {};
    hooks.dialogOpen = JobRuns;
    NetJobs_SetHooks(hooks);
    gHeaderHover = 1; // as left by the frame before the job started
    gJobRuns = 1;
    gMenuFrame.Draw();
    EXPECT_EQ(gHeaderHover, 0);
    EXPECT_EQ(GetPage(), &gLevelBrowser);

    // Only the job flag changes between the two draws, so it alone decides whether the same press
    // opens the page.
    gJobRuns = 0;
    gMenuFrame.Draw();
    EXPECT_EQ(gHeaderHover, 1);
    EXPECT_EQ(GetPage(), &gPlayersPage);
    // The players page belongs to none of the five buttons, so even Play, checked when the frame
    // opened, must be released.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gMenuFrame.buttons[i].checked, 0u);
    gInput.buttonPressed[0] = false;
}

TEST_F(MenuFrameTest, QuitYesEndsTheProgramAndNoReopensTheFrameOnPlay) {
    StartWithPlayer();
    gMenuFrame.SelectItem(MENU_ITEM_EXIT);
    ASSERT_EQ(GetPage(), &gQuitPage);
    EXPECT_STREQ(gQuitPage.buttons[0].caption, "  Yes  ");
    EXPECT_STREQ(gQuitPage.buttons[1].caption, "  No  ");
    gQuitPage.OnButton(1);
    EXPECT_EQ(GetPage(), &gLevelBrowser);
    EXPECT_EQ(gMenuFrame.buttons[0].checked, 1u);
    EXPECT_EQ(gFadeSwitchPending, 0);

    gMenuFrame.SelectItem(MENU_ITEM_EXIT);
    gFadePhase = FADE_VISIBLE; // the menu's fade-in has ended
    gFadeLevel = 1.0f;
    gFadeStart = gClockTime;
    gQuitPage.OnButton(0);
    EXPECT_EQ(TakeSound(), GUISOUND_ENTER);
    EXPECT_EQ(gFadePhase, FADE_OUT);
    EXPECT_EQ(gFadeSwitchPending, 1);
    EXPECT_EQ(gFadePendingState, nullptr) << "a switch to no state ends the program";
    // The base TearDown resets the fade fields but not this one, so the switch begun here is
    // dropped before the next test.
    gStateSwitchPhase = 0;
}

// The expected values fit the first argument minus the second, not below zero: 1.3 - 0.3 gives 1,
// 1.3 - 0.8 gives 0.5, and 1.8 - 100 is held at 0.
TEST_F(MenuFrameTest, TheGreetingSlidesInAfterLoadingAndStandsAfterTheGame) {
    EXPECT_FLOAT_EQ(MenuFrame_SlideAmount(1.3f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(MenuFrame_SlideAmount(1.3f, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ(MenuFrame_SlideAmount(1.8f, 100.0f), 0.0f);
}

TEST(HelpText, TellsThePlayerToTiltThePlayfield) {
    EXPECT_NE(std::string(kHelpTexts[0]).find("Move the mouse to tilt the playfield."),
              std::string::npos);
    EXPECT_EQ(std::string(kHelpTexts[1]).find("Tiltora the"), std::string::npos);
    EXPECT_NE(std::string(kHelpTexts[1]).find("Tilt the playfield in order"), std::string::npos);
}

} // namespace
