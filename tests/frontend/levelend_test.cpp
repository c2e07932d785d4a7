// The playing state with the real level catalogue, records and replay stores in a scratch
// folder: the level end (what a finish, a time-out and the tutorial's demonstration store
// and open), the menus' commands, the level-finished page's next level, the tutorial
// detection and the records chart's marking, range and hit test.
#include "tests/records/recordstest.h"

#include "core/clickqueue.h"
#include "core/d3dapp.h"
#include "frontend/gamemenus.h"
#include "frontend/gameplay.h"
#include "frontend/menustate.h"
#include "frontend/netjobs.h"
#include "frontend/networkpage.h"
#include "frontend/optionspage.h"
#include "frontend/recordschart.h"
#include "frontend/tutorials.h"
#include "gamescreen/gameresources.h"
#include "gui/page.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "records/replayblob.h"
#include "world/gameflow.h"
#include "world/headlessrun.h"
#include "world/level.h"

using namespace recordstest;

namespace {

// A ball that starts inside the finish: the run ends 0.25 s after the countdown.
std::string QuickLevel(uint32_t uid) {
    char text[96];
    std::snprintf(text, sizeof(text), "levelUID {%08X}\nball 0 0 0.28\nfinish 0 0 0.9 1\n", uid);
    return text;
}

class PlayingState : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        WndMgr_Init();
        gScreenWidth = 800;
        gScreenHeight = 600;
        Game_SetWatchedReplay(nullptr);
        gWatchingReplay = 0;
        gShowCongrats = 0;
        gTutorialIndex = -1;
        gMessageBoxStage = 0;
        gsGame.startMode = GAMESTART_PLAY;
        AddPlayer("Ann");
    }
    void TearDown() override {
        SetPage(nullptr);
        SetMainWidget(nullptr);
        Gui_SetShown(0);
        Game_SetWatchedReplay(nullptr);
        gWatchingReplay = 0;
        gTutorialIndex = -1;
        gMessageBoxStage = 0;
        gTutorialReplayDB.Open("", 1);
        Level_Clear();
        WndMgr_Shutdown();
        RecordsTest::TearDown();
    }

    CLevelEntry* Entry(const char* name) {
        for (CLevelEntry* entry : gLevelList)
            if (std::strcmp(entry->name, name) == 0)
                return entry;
        return nullptr;
    }

    // Starts the level in the current start mode and plays it to its end, as the game
    // state's frame step does.
    SHeadlessResult StartAndPlay(CLevelEntry* entry) {
        SelectLevel(entry);
        entry->LoadLevel();
        Game_StartLevel();
        return Headless_Run(250 * 20);
    }
};

TEST_F(PlayingState, AFinishStoresTheRunBeforeThePagesOpenAndReplayShowsIt) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    WriteText("Levels/b.lev", QuickLevel(0x101));
    LoadLevelList();
    SetCurrentFolder("");
    CLevelEntry* a = Entry("a");
    ASSERT_NE(a, nullptr);
    const uint32_t startedBefore = gOptions.usage[USAGE_LEVELS_STARTED];
    const SHeadlessResult run = StartAndPlay(a);
    ASSERT_EQ(run.outcome, HEADLESS_FINISHED);
    EXPECT_EQ(gOptions.usage[USAGE_LEVELS_STARTED], startedBefore + 1);

    Game_LevelEnd();
    ASSERT_EQ(a->records.GetCount(RECORDS_LOCAL), 1);
    const CRecord* record = a->records.GetRecord(RECORDS_LOCAL, 0);
    EXPECT_EQ(record->p, gCurrentPlayer->id);
    EXPECT_EQ(record->t, gReplay.timeMs);
    EXPECT_TRUE(a->replays.HasReplay(&gWatchedReplay.key)) << "the replay went to the store";
    EXPECT_TRUE(Exists(NativePath(a->records.path))) << "the records file was written";
    EXPECT_EQ(gLocalChartPos, 0);
    EXPECT_EQ(gGlobalChartPos, 0);
    EXPECT_EQ(gMainWidget, &gLevelDoneList);
    EXPECT_EQ(gCurrentPage, &gLevelDonePage);
    EXPECT_EQ(gLevelDonePage.nextLevel, Entry("b"));
    EXPECT_TRUE(Game_IsPaused());
    EXPECT_EQ(gShowCongrats, 0) << "b is not finished yet";

    // "Replay" of the finished menu plays that very run.
    const SReplayKey finished = gWatchedReplay.key;
    GameMenu_Run(GMC_REPLAY_WATCHING);
    EXPECT_EQ(gWatchingReplay, 1);
    EXPECT_TRUE(gReplay.IsPlaying());
    EXPECT_EQ(std::memcmp(&gWatchedReplay.key, &finished, sizeof(finished)), 0);
    EXPECT_EQ(gReplay.l, finished.l);
    EXPECT_EQ(gReplay.p, finished.p);
    EXPECT_EQ(gReplay.timeMs, finished.t);
    EXPECT_EQ(gsGame.startMode, GAMESTART_WATCH_NO_TUTORIAL);
    EXPECT_EQ(gCurrentPage, nullptr);

    // A click at the timeline's left end runs the replay again from its start; one past
    // its right end clamps to the replay's length.
    const SScreenZone bar = Replay_SeekZone();
    gInput = CInput();
    gInput.pointerY = bar.top + 4;
    gInput.buttonPressed[0] = 1;
    gInput.pointerX = bar.right;
    Replay_HandleSeekAndSpeed();
    EXPECT_EQ(gTickCount, static_cast<int>(finished.t * 250 / 1000));
    gInput.pointerX = bar.left;
    Replay_HandleSeekAndSpeed();
    EXPECT_EQ(gTickCount, 0);
    EXPECT_EQ(gLevelTime, 0.0f);
    gInput = CInput();

    // The replay's own end opens the replay-done menu with the chart, and stores nothing.
    const SHeadlessResult replay = Headless_Run(250 * 20);
    EXPECT_EQ(replay.outcome, HEADLESS_REPLAY_ENDED);
    EXPECT_NEAR(replay.finalTime, run.finalTime, 1e-6f);
    Game_LevelEnd();
    EXPECT_EQ(a->records.GetCount(RECORDS_LOCAL), 1);
    EXPECT_EQ(gMainWidget, &gReplayDoneList);
    EXPECT_EQ(gCurrentPage, &gRecordsChart);
    EXPECT_EQ(gRecordsChart.markedRow, 0) << "the chart opens on the run";
}

TEST_F(PlayingState, ATimeOutStoresNothingAndOpensTheFailedMenu) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    LoadLevelList();
    CLevelEntry* a = Entry("a");
    SelectLevel(a);
    a->LoadLevel();
    Game_StartLevel();
    Headless_Run(250);
    gLevelOver = 1;
    gTimedOut = 1;
    Game_LevelEnd();
    EXPECT_EQ(a->records.GetCount(RECORDS_LOCAL), 0);
    EXPECT_EQ(a->replays.index.count, 0u);
    EXPECT_EQ(gMainWidget, &gLevelFailedList);
    EXPECT_EQ(gCurrentPage, nullptr);
    // With no replay to show, "Replay" is refused with the cancel sound and nothing else.
    EXPECT_FALSE(Game_HasWatchedReplay());
    Gui_ClearSound();
    gsGame.startMode = GAMESTART_PLAY_NO_INTRO;
    GameMenu_Run(GMC_REPLAY);
    EXPECT_EQ(gGuiSound, GUISOUND_CANCEL);
    EXPECT_EQ(gsGame.startMode, GAMESTART_PLAY_NO_INTRO);
    EXPECT_EQ(gMainWidget, &gLevelFailedList);
}

TEST_F(PlayingState, ARecordingCutAtTheBufferStoresTheRecordButNotTheReplay) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    LoadLevelList();
    CLevelEntry* a = Entry("a");
    ASSERT_EQ(StartAndPlay(a).outcome, HEADLESS_FINISHED);
    gReplay.truncated = 1;
    Game_LevelEnd();
    EXPECT_EQ(a->records.GetCount(RECORDS_LOCAL), 1);
    EXPECT_EQ(a->replays.index.count, 0u);
    EXPECT_TRUE(gWatchedReplay.set);
    EXPECT_FALSE(Game_HasWatchedReplay());
    Gui_ClearSound();
    GameMenu_Run(GMC_REPLAY_WATCHING);
    EXPECT_EQ(gGuiSound, GUISOUND_CANCEL);
}

TEST_F(PlayingState, TheCompletionCheckCountsRootLevelsOnly) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    WriteText("Levels/b.lev", QuickLevel(0x101));
    WriteText("Levels/Sub/c.lev", QuickLevel(0x102)); // a sub-folder's level does not count
    LoadLevelList();
    SetCurrentFolder("");
    ASSERT_EQ(StartAndPlay(Entry("a")).outcome, HEADLESS_FINISHED);
    Game_LevelEnd();
    EXPECT_EQ(gCurrentPlayer->allRootLevels, 0u);
    EXPECT_EQ(gShowCongrats, 0);
    SetPage(nullptr);
    SetMainWidget(nullptr);

    ASSERT_EQ(StartAndPlay(Entry("b")).outcome, HEADLESS_FINISHED);
    Game_LevelEnd();
    EXPECT_EQ(gCurrentPlayer->allRootLevels, 1u);
    EXPECT_EQ(gShowCongrats, 1);
    EXPECT_EQ(gCurrentPage, &gCongratsPage) << "the congratulations replace the finished page";
    EXPECT_EQ(gLevelDonePage.nextLevel, nullptr) << "b is the last level of the folder";
    // "Continue" goes on to the finished page, and the flag keeps them from coming back.
    gCongratsPage.OnButton(0);
    EXPECT_EQ(gShowCongrats, 0);
    EXPECT_EQ(gCurrentPage, &gLevelDonePage);
    Game_CheckAllRootLevels();
    EXPECT_EQ(gShowCongrats, 0);
}

TEST_F(PlayingState, ARootFolderWithoutLevelsSetsTheFlagAtOnce) {
    WriteText("Levels/Sub/c.lev", QuickLevel(0x102));
    LoadLevelList();
    SetCurrentFolder("");
    Game_CheckAllRootLevels();
    EXPECT_EQ(gCurrentPlayer->allRootLevels, 1u);
    EXPECT_EQ(gShowCongrats, 1);
}

// Each menu: its items top to bottom and the button its ResetButtons checks.
TEST_F(PlayingState, MenuItemsAndCheckedButtons) {
    struct {
        CGameMenu* menu;
        std::vector<std::string> items;
        int checked;
    } const cases[] = {
        {&gGamePauseList, {"Continue", "Restart", "Records", "Options", "Back"}, -1},
        {&gReplayPauseList, {"Continue", "Replay", "Play Level", "Records", "Options", "Back"}, 3},
        {&gLevelDoneList, {"Replay", "Restart", "Finished", "Records", "Back"}, 2},
        {&gLevelFailedList, {"Restart", "Records", "Back"}, -1},
        {&gReplayDoneList, {"Replay", "Play Level", "Records", "Back"}, 2},
    };
    for (const auto& c : cases) {
        SetMainWidget(c.menu);
        c.menu->ResetButtons();
        ASSERT_EQ(c.menu->buttonCount, static_cast<int>(c.items.size()));
        for (int i = 0; i < c.menu->buttonCount; ++i) {
            EXPECT_EQ(std::string(c.menu->buttons[i].text), c.items[i]);
            EXPECT_EQ(c.menu->buttons[i].checked, i == c.checked ? 1u : 0u) << c.items[i];
            EXPECT_EQ(c.menu->buttons[i].absRect.bottom - c.menu->buttons[i].absRect.top, 44);
        }
        SetMainWidget(nullptr);
    }
}

TEST_F(PlayingState, AMenuRequestPausesAndOpensThePauseMenuOfWhatPlays) {
    gInput = CInput();
    EXPECT_FALSE(Game_MenuRequested());
    gInput.buttonPressed[1] = 1;
    EXPECT_TRUE(Game_MenuRequested());
    gInput = CInput();
    gMenuButton.hovered = 1;
    gInput.buttonPressed[0] = 1;
    EXPECT_TRUE(Game_MenuRequested());
    gInput = CInput();
    gMenuButton.hovered = 0;

    gWatchingReplay = 0;
    Game_OpenPauseMenu();
    EXPECT_TRUE(Game_IsPaused());
    EXPECT_EQ(gMainWidget, &gGamePauseList);
    EXPECT_EQ(gCurrentPage, nullptr);
    gWatchingReplay = 1;
    Game_OpenPauseMenu();
    EXPECT_EQ(gMainWidget, &gReplayPauseList);
    EXPECT_EQ(gCurrentPage, &gRecordsChart);
    gWatchingReplay = 0;
}

TEST_F(PlayingState, MenuCommandsPickTheirPages) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    LoadLevelList();
    CLevelEntry* a = Entry("a");
    SelectLevel(a);
    a->LoadLevel();
    Game_StartLevel();
    SetMainWidget(&gLevelDoneList);
    auto click = [](CGameMenu& menu, int item) {
        Gui_ClearSound();
        return menu.OnMessage(GM_COMMAND, reinterpret_cast<uintptr_t>(&menu.buttons[item]), 0);
    };
    EXPECT_EQ(click(gLevelDoneList, 3), 1);
    EXPECT_EQ(gCurrentPage, &gRecordsChart);
    EXPECT_EQ(gGuiSound, GUISOUND_ENTER);
    click(gLevelDoneList, 2);
    EXPECT_EQ(gCurrentPage, &gLevelDonePage);
    click(gLevelDoneList, 4);
    EXPECT_EQ(gFadePendingState, &gsMenu); // back to the menus
    gFadeSwitchPending = 0;
    gFadePendingState = nullptr;
    EXPECT_EQ(gLevelDoneList.OnMessage(GM_MOUSEMOVE, 0, 0), 0);

    SetMainWidget(&gGamePauseList);
    click(gGamePauseList, 3); // the options page beside the menu
    EXPECT_EQ(gGuiSound, GUISOUND_ENTER);
    EXPECT_EQ(gCurrentPage, &gOptionsPage);
    click(gGamePauseList, 1); // restart, mode 0
    EXPECT_EQ(gsGame.startMode, GAMESTART_PLAY);
    EXPECT_EQ(gCurrentPage, nullptr);
    EXPECT_EQ(Gui_GetFadeState(), GUIFADE_OUT);
    EXPECT_TRUE(gReplay.IsRecording());
}

// A tutorials' store holding the demonstration of tutorial 0 (index entry 0).
void WriteTutorialStore(const SReplayKey& key, const CReplay& run) {
    std::vector<uint8_t> blob;
    ASSERT_TRUE(Replay_BuildBlob(key, static_cast<uint32_t>(run.ballCount),
                                 static_cast<uint32_t>(run.tick), run.GetStream(),
                                 run.GetStreamSize(), &blob));
    CReplayDB store;
    store.Open(TUTORIAL_REPLAYDB_PATH, 0);
    ASSERT_EQ(store.AddReplay(key, blob.data(), static_cast<uint32_t>(blob.size()), 1), 1);
}

TEST_F(PlayingState, TutorialDetectionIntroRestartAndTheDemonstrationsEnd) {
    WriteText("Levels/tut.lev", QuickLevel(gTutorials[0].levelUID));
    LoadLevelList();
    CLevelEntry* tutorial = Entry("tut");
    ASSERT_NE(tutorial, nullptr);

    // Without the store: no box, but the index is set so that a finish sets the bit.
    ASSERT_EQ(StartAndPlay(tutorial).outcome, HEADLESS_FINISHED);
    EXPECT_EQ(gTutorialIndex, 0);
    EXPECT_EQ(gMessageBoxStage, 0);
    EXPECT_FALSE(gWatchedReplay.set);
    const SReplayKey demoKey = {gTutorials[0].levelUID, TUTORIAL_REPLAY_G, TUTORIAL_REPLAY_P,
                                TUTORIAL_REPLAY_D, gReplay.timeMs};
    WriteTutorialStore(demoKey, gReplay);
    Game_LevelEnd();
    EXPECT_EQ(gCurrentPlayer->tutorialsDone, 1u);
    SetPage(nullptr);
    SetMainWidget(nullptr);

    // With the store and the bit clear: the intro box, paused, on every mode-0 start.
    gCurrentPlayer->tutorialsDone = 0;
    gsGame.startMode = GAMESTART_PLAY;
    Game_StartLevel();
    EXPECT_EQ(gMessageBoxStage, 1);
    EXPECT_EQ(gTutorialIntro, 1);
    EXPECT_TRUE(Game_IsPaused());
    EXPECT_TRUE(Game_IsTutorialReplay());
    EXPECT_STREQ(gBoxButtonLeft.text, "Watch replay");
    EXPECT_STREQ(gBoxButtonRight.text, "Play");
    // The demonstration is in the tutorials' store, not the level's: "Replay" may show it.
    EXPECT_FALSE(tutorial->replays.HasReplay(&demoKey));
    EXPECT_TRUE(Game_HasWatchedReplay());
    Game_StartLevel();
    EXPECT_EQ(gMessageBoxStage, 1) << "a restart shows the intro again";

    // "Watch replay": the demonstration plays; its end opens the outro and stores nothing.
    gInput = CInput();
    gInput.pointerX = gBoxButtonLeft.left + 2;
    gInput.pointerY = gBoxButtonLeft.top + 2;
    gInput.buttonPressed[0] = 1;
    Tutorial_AskReplay();
    gInput = CInput();
    EXPECT_EQ(gMessageBoxStage, 0);
    EXPECT_EQ(gWatchingReplay, 1);
    EXPECT_TRUE(gReplay.IsPlaying());
    EXPECT_EQ(Headless_Run(250 * 20).outcome, HEADLESS_REPLAY_ENDED);
    const int stored = tutorial->records.GetCount(RECORDS_LOCAL);
    Game_LevelEnd();
    EXPECT_EQ(gMessageBoxStage, 2);
    EXPECT_STREQ(gBoxButtonLeft.text, "Replay again");
    EXPECT_EQ(tutorial->records.GetCount(RECORDS_LOCAL), stored);
    EXPECT_EQ(gMainWidget, nullptr);

    // With the bit set the level plays at once, the demonstration still offered.
    gCurrentPlayer->tutorialsDone = 1;
    gsGame.startMode = GAMESTART_PLAY;
    Game_StartLevel();
    EXPECT_EQ(gMessageBoxStage, 0);
    EXPECT_TRUE(gReplay.IsRecording());
    EXPECT_TRUE(Game_IsTutorialReplay());
}

TEST_F(PlayingState, TutorialWithoutItsStoreEntryShowsNoBox) {
    WriteText("Levels/tut.lev", QuickLevel(gTutorials[1].levelUID));
    LoadLevelList();
    CLevelEntry* tutorial = Entry("tut");
    SelectLevel(tutorial);
    tutorial->LoadLevel();
    // A store whose only entry is tutorial 0's: tutorial 1 has none.
    CTestReplay run;
    run.StartRecording();
    for (int i = 0; i < 10; ++i)
        run.RecordTick();
    run.StopRecording();
    WriteTutorialStore({gTutorials[0].levelUID, 1, 2, 3, 40}, run);
    Game_StartLevel();
    EXPECT_EQ(gTutorialIndex, 1);
    EXPECT_EQ(gMessageBoxStage, 0);
    EXPECT_FALSE(gWatchedReplay.set);
    EXPECT_TRUE(gReplay.IsRecording());
}

// The charts of a level with `count` records, fastest first.
// Each by another player, so that the global chart (one record per player) holds all.
void FillChart(CLevelEntry* entry, int count, int first = 0) {
    for (int i = first; i < first + count; ++i) {
        CRecord record;
        record.l = entry->uid;
        record.p = 5000 + i;
        record.d = 1000 + i;
        record.t = 10000 + 100 * i;
        entry->records.AddRecord(RECORDS_LOCAL, record);
        entry->records.AddRecord(RECORDS_GLOBAL, record);
    }
}

TEST_F(PlayingState, ChartMarkingRangeAndRowHits) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    LoadLevelList();
    CLevelEntry* a = Entry("a");
    SelectLevel(a);
    gOptions.chartLength = 50;
    FillChart(a, 20);

    gLocalChartPos = 5;
    gGlobalChartPos = 5;
    gChartMode = RECORDS_LOCAL;
    SetPage(&gRecordsChart);
    EXPECT_EQ(gRecordsChart.rowHeight, 1) << "no font loaded: rows still one pixel high";
    EXPECT_EQ(gRecordsChart.rowCount, 20);
    EXPECT_EQ(gRecordsChart.contentHeight, CHART_FULL_RANGE);
    EXPECT_EQ(gRecordsChart.markedRow, 5);
    RecordsChart_SetMode(RECORDS_GLOBAL);
    EXPECT_EQ(gRecordsChart.markedRow, 5) << "the global entry is that very run";
    gGlobalChartPos = 6;
    RecordsChart_SetMode(RECORDS_GLOBAL);
    EXPECT_EQ(gRecordsChart.markedRow, -1) << "another run stands there";
    gGlobalChartPos = -4; // where the run would stand: no row of the chart
    RecordsChart_SetMode(RECORDS_GLOBAL);
    EXPECT_EQ(gRecordsChart.markedRow, -1);
    gLocalChartPos = 25;
    RecordsChart_SetMode(RECORDS_LOCAL);
    EXPECT_EQ(gRecordsChart.markedRow, -1) << "a position past the chart marks nothing";

    FillChart(a, 1, 20);
    RecordsChart_SetMode(RECORDS_LOCAL);
    EXPECT_EQ(gRecordsChart.contentHeight, 21 * gRecordsChart.rowHeight);

    // Rows from 90 pixels below the page top, one row height each, moved by the scroll.
    CRecordsChart& c = gRecordsChart;
    c.rowHeight = 20;
    const int L = c.ChartLeft(), T = c.ChartTop();
    c.scroll = 0;
    c.scrollBarShown = 0;
    EXPECT_EQ(c.RowAt(L + 10, T + 90), 0);
    EXPECT_EQ(c.RowAt(L + 10, T + 90 + 20 * 3 + 5), 3);
    EXPECT_EQ(c.RowAt(L + 10, T + 81), -1) << "the header";
    EXPECT_EQ(c.RowAt(L - 1, T + 100), -1);
    EXPECT_EQ(c.RowAt(L + 460, T + 100), -1);
    EXPECT_EQ(c.RowAt(L + 10, T + 90 + 20 * 21), -1) << "below the last row";
    c.scroll = 100;
    EXPECT_EQ(c.RowAt(L + 10, T + 90), 5);
    c.scroll = -40; // a centred chart draws from its top
    EXPECT_EQ(c.RowAt(L + 10, T + 90), 0);
    c.scroll = 0;
    c.scrollBarShown = 1;
    const int strip = gScreenWidth - 30;
    if (strip < L + 460) {
        EXPECT_EQ(c.RowAt(strip, T + 100), -1) << "the scroll strip";
    }
}

TEST_F(PlayingState, ALocalRowWithoutItsReplayDoesNothing) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    LoadLevelList();
    CLevelEntry* a = Entry("a");
    SelectLevel(a);
    a->LoadLevel();
    FillChart(a, 3);
    gChartMode = RECORDS_LOCAL;
    SetPage(&gRecordsChart);
    gRecordsChart.rowHeight = 20;
    gsGame.startMode = GAMESTART_PLAY;
    Gui_ClearSound();
    const int L = gRecordsChart.ChartLeft(), T = gRecordsChart.ChartTop();
    RecordsChart_OnMessage(GM_LBUTTONDOWN, static_cast<uintptr_t>(L + 100),
                           static_cast<uintptr_t>(T + 95));
    EXPECT_EQ(gWatchingReplay, 0);
    EXPECT_EQ(gsGame.startMode, GAMESTART_PLAY);
    EXPECT_EQ(gCurrentPage, &gRecordsChart);
    EXPECT_NE(gGuiSound, GUISOUND_ENTER);
    // In the global chart the download is asked for; with no network job it is refused.
    RecordsChart_SetMode(RECORDS_GLOBAL);
    gRecordsChart.rowHeight = 20;
    Gui_ClearSound();
    RecordsChart_OnMessage(GM_LBUTTONDOWN, static_cast<uintptr_t>(L + 100),
                           static_cast<uintptr_t>(T + 95));
    EXPECT_EQ(gGuiSound, GUISOUND_CANCEL);
    EXPECT_EQ(gWatchingReplay, 0);
}

TEST_F(PlayingState, NextLevelStartsTheFoldersNextLevelAndTheLastHasNone) {
    WriteText("Levels/a.lev", QuickLevel(0x100));
    WriteText("Levels/b.lev", QuickLevel(0x101));
    LoadLevelList();
    SetCurrentFolder("");
    SelectLevel(Entry("a"));
    SetPage(&gLevelDonePage);
    CLevelDonePage& page = gLevelDonePage;
    ASSERT_EQ(page.nextLevel, Entry("b"));
    const int ox = page.OriginX(), oy = page.OriginY();
    // The button's rectangle in page coordinates, 4 pixels more at the bottom.
    const int x = ox + 180, below = oy + page.nextButton.bottom + 4;
    page.OnMessage(GM_MOUSEMOVE, static_cast<uintptr_t>(x), static_cast<uintptr_t>(below));
    EXPECT_EQ(page.nextHover, 1);
    page.OnMessage(GM_MOUSEMOVE, static_cast<uintptr_t>(x), static_cast<uintptr_t>(below + 1));
    EXPECT_EQ(page.nextHover, 0);
    gsGame.startMode = GAMESTART_WATCH_NO_TUTORIAL;
    page.OnMessage(GM_LBUTTONDOWN, static_cast<uintptr_t>(x), static_cast<uintptr_t>(oy + 355));
    EXPECT_EQ(gPendingLevel, Entry("b"));
    EXPECT_EQ(gsGame.startMode, GAMESTART_PLAY);
    EXPECT_EQ(gFadePendingState, &gsGame) << "the state starts again on the next level";
    gFadePendingState = nullptr;
    gFadeSwitchPending = 0;
    gPendingLevel = nullptr;

    SelectLevel(Entry("b"));
    SetPage(&gLevelDonePage);
    EXPECT_EQ(page.nextLevel, nullptr);
    page.OnMessage(GM_LBUTTONDOWN, static_cast<uintptr_t>(x), static_cast<uintptr_t>(oy + 355));
    EXPECT_EQ(gPendingLevel, nullptr) << "no button where it would stand";
}

TEST_F(PlayingState, TheNetworkPageRowsButtonAndBack) {
    SetPage(&gNetworkPage);
    EXPECT_EQ(gNetworkPage.rowCount, 7);
    EXPECT_GE(gNetworkPage.rowPitch, 1) << "no font loaded";
    EXPECT_STREQ(gNetworkPage.Row(3)->GetLabel(), "Network update synchronizes your records with");
    EXPECT_STREQ(gNetworkPage.Row(5)->GetLabel(), "and replays amongst players.");
    ASSERT_EQ(gNetworkPage.buttons.count, 1u);
    EXPECT_STREQ(gNetworkPage.buttons[0].caption, "    Update highscores    ");
    EXPECT_EQ(gNetworkPage.buttons[0].decoration, 2);
    // No sync job in this build: the button is refused, and Back stays on the page.
    Gui_ClearSound();
    EXPECT_EQ(gNetworkPage.OnButton(0), 1);
    EXPECT_EQ(gGuiSound, GUISOUND_CANCEL);
    EXPECT_EQ(gNetworkPage.OnButton(1), 0);
    gNetworkPage.OnMessage(GM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(gCurrentPage, &gNetworkPage);
    // A sync that starts plays the confirm sound.
    SNetJobHooks jobs = {};
    jobs.startSync = [](int full) { return full; };
    NetJobs_SetHooks(jobs);
    Gui_ClearSound();
    gNetworkPage.OnButton(0);
    EXPECT_EQ(gGuiSound, GUISOUND_ENTER);
    NetJobs_SetHooks(SNetJobHooks{});
}

} // namespace
