// The playing state's life: Init, the start of a level in its start mode, the frame step
// with its three branches (menu shown, message box open, play), the level end and Close.
#include "frontend/gameplay.h"

#include "core/appstate.h"
#include "core/clickqueue.h"
#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/gameuid.h"
#include "core/options.h"
#include "core/settingsfile.h"
#include "core/trace.h"
#include "frontend/gamemenus.h"
#include "frontend/intro.h"
#include "frontend/recordschart.h"
#include "frontend/tutorials.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "gui/tooltip.h"
#include "gui/wndmgr.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/input.h"
#include "inputaudio/sound.h"
#include "platform/dinput/dikeys.h"
#include "records/catalogue.h"
#include "records/players.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/simevents.h"

// Colour only, with an empty top byte: Render puts an alpha computed from the menu fade there.
#define MENU_BACKDROP_RGB 0x004872u
#define DEFAULT_LEVEL_TEXT "Levels\\level1.txt"
#define INGAME_MUSIC "sound/music/ingame.ogg"
// Measured on gLevelTime from gFinalTime, so the world keeps moving for a moment after the level
// is over, before a result opens.
#define LEVEL_END_DELAY 1.0f

CGameScreenState gsGame;

SWatchedReplay gWatchedReplay = {};
int gShowCongrats = 0;
// The detail the current scene was built with. It must change together with a rebuild, because
// ApplyDetailChange takes equality with gOptions.detail to mean there is nothing to do.
float gSceneDetail = 0.0f;
float gReplaySpeedTarget = 1.0f;
int gReplaySpeedDrag = 0;
int gTimelineWidth = 0;
float gTimelineStep = 1.0f;
float gCursorTimer = 0.0f;
CTextButton gMenuButton = {};

namespace {

// Depends on gWatchingReplay, which lifts the button 48 pixels. At a screen height of 600 it sits
// at y 578 in live play and at 530 during a replay.
int MenuButtonY() {
    return gScreenHeight - 22 - (gWatchingReplay ? 48 : 0);
}

void AddUsage(int counter) {
    ++gOptions.usage[counter];
}

// A detail change made in the in-game options takes effect when the menu is left.
void ApplyDetailChange() {
    // Runs on each Back press in the menu, so an unchanged detail must not cost a scene rebuild.
    if (gOptions.detail == gSceneDetail)
        return;
    gSceneDetail = gOptions.detail;
    Level_ReleaseScene();
    Level_BuildScene();
    Timer_Update();
}

int BackPressed() {
    return gInput.IsKeyPressed(DIK_ESCAPE) || gInput.buttonPressed[1];
}

// Result pages and menus open over a frozen frame of the game.
void FreezeFrame() {
    // The capture is what Render shows behind the menu: while the GUI is up, the game itself is
    // not drawn.
    Game_Pause();
    CaptureScreen();
    Timer_Update();
}

// Every path out of FrameMove ends here. Gui_ClearSound opens the step and this closes it, so a
// new early return that skipped it would lose the sound queued in that frame.
HRESULT EndStep() {
    Tooltip_Update();
    Gui_PlaySound();
    return 0;
}

// The records of a finished run, stored before any page opens. A recording cut at the
// buffer's end holds a replay that stops before the finish: its record is kept, the
// replay is not stored.
void StoreFinishedRun() {
    AddUsage(USAGE_LEVELS_FINISHED);
    // One bit per tutorial: index 3 sets 0x8. A negative index means the level is no tutorial and
    // leaves the mask alone.
    if (gTutorialIndex >= 0 && gCurrentPlayer)
        gCurrentPlayer->tutorialsDone |= 1u << gTutorialIndex;
    SReplayKey key;
    gReplay.GetKey(&key);
    CRecord record;
    record.SetKey(key);
    // Without a catalogue level there are no charts to enter, so both positions read -1 and
    // nothing further is stored.
    if (!gCurrentLevel) {
        gLocalChartPos = -1;
        gGlobalChartPos = -1;
        return;
    }
    gLocalChartPos = gCurrentLevel->records.AddRecord(RECORDS_LOCAL, record);
    gGlobalChartPos = gCurrentLevel->records.AddRecord(RECORDS_GLOBAL, record);
    if (gReplay.truncated) {
        DebugTrace("the run's recording was cut at the buffer's end: replay not stored\n");
        gCurrentLevel->records.TrimAndCheck(gOptions.chartLength, 0);
        RefreshRecords(gCurrentLevel);
    } else {
        Game_SaveResult();
    }
    // The run just stored becomes the watched replay, so it can be picked for viewing at once. If
    // the local chart does not hold it, the null record clears the choice.
    Game_SetWatchedReplay(gCurrentLevel->records.FindRecord(RECORDS_LOCAL, key));
    DebugTrace("gsGame: run stored: %u ms, local position %d, global position %d\n", key.t,
               gLocalChartPos, gGlobalChartPos);
    // Has to follow AddRecord, since it counts the levels that have a local record of this player.
    Game_CheckAllRootLevels();
}

} // namespace

void Game_SetWatchedReplay(const CRecord* record) {
    Records_FollowGameUID(&gWatchedReplay.key);
    if (!record) {
        gWatchedReplay = {};
        return;
    }
    gWatchedReplay.set = 1;
    // Told by address, not by content: a copy of gTutorialRecord would not count as the tutorial.
    gWatchedReplay.tutorial = record == &gTutorialRecord ? 1 : 0;
    // The key is kept instead of the record pointer, so the choice does not depend on where the
    // chart holds its records.
    gWatchedReplay.key = record->GetKey();
}

int Game_HasWatchedReplay() {
    if (!gWatchedReplay.set)
        return 0;
    // The same choice of store as CReplay::Load makes.
    if (Replay_IsTutorialKey(gWatchedReplay.key))
        return gTutorialReplayDB.HasReplay(&gWatchedReplay.key);
    return gCurrentLevel ? gCurrentLevel->replays.HasReplay(&gWatchedReplay.key) : 0;
}

int Game_IsTutorialReplay() {
    return gWatchedReplay.set && gWatchedReplay.tutorial ? 1 : 0;
}

void Game_PlayEvent(int event) {
    if (event == GAMEEVENT_FINISHED) {
        if (gFinishedSound)
            gFinishedSound->Play();
    } else if (event == GAMEEVENT_TIMED_OUT) {
        QueueGuiSound(GUISOUND_CANCEL);
    }
}

// Hands this frame's input to the world step. Space counts for as long as it is held, while the
// other keys count only as presses, so holding R does not restart again and again.
void Game_FillWorldInput() {
    gWorldInput.levelBoardHeld = gInput.IsKeyDown(DIK_SPACE);
    gWorldInput.nextCameraPressed = gInput.IsKeyPressed(DIK_C);
    gWorldInput.dropBallPressed = gInput.IsKeyPressed(DIK_O);
    gWorldInput.restartPressed = gInput.IsKeyPressed(DIK_R);
    gWorldInput.mouseDX = gInput.mouseDX;
    gWorldInput.mouseDY = gInput.mouseDY;
}

HRESULT CGameScreenState::Init() {
    DebugTrace("FUNC:   gsGame.Init()\n");
    // Noted before the scene is built, so that leaving a menu rebuilds it only after a real change
    // of the option.
    gSceneDetail = gOptions.detail;
    Game_LoadResources();
    Gui_SetLayoutMode(1);
    Gui_SetShown(0);
    SetPage(nullptr);

    // The board starts level, with its normal straight up and gravity straight down at 9.81.
    Vec3_Set(&gBoardTilt, 0.0f, 0.0f, 1.0f);
    Vec3_Set(&gTiltTarget, 0.0f, 0.0f, 1.0f);
    Vec3_Set(&gGravity, 0.0f, 0.0f, -9.81f);

    // Comes before gCurrentLevel is tested below, so a level chosen in the menus is the one
    // loaded.
    ApplyPendingLevel();
    Level_ReleaseScene();
    if (gCurrentLevel)
        gCurrentLevel->LoadLevel();
    else
        Level_Load(DEFAULT_LEVEL_TEXT);
    Level_BuildScene();

    Timer_Start();
    gMusicPlayer.Play(INGAME_MUSIC, 1);

    Game_StartLevel();
    gCursorTimer = 0.0f;
    Game_UpdateCursor();
    Fade_In();
    return 0;
}

// Settles on one of three starts: a tutorial intro, a replay, or live play. A replay that is not
// chosen or does not load falls through to live play, so the level starts in any case.
void Game_StartLevel() {
    Tutorial_ReleasePicture();
    // A reference, so the downgrade below is written back to gsGame.startMode and still holds at
    // the next start.
    int& mode = gsGame.startMode;
    if (mode == GAMESTART_WATCH && !Game_IsTutorialReplay())
        mode = GAMESTART_WATCH_NO_TUTORIAL;

    // Cleared first because detection is skipped for GAMESTART_WATCH_NO_TUTORIAL, and a flag left
    // from an earlier level would then show its intro.
    gTutorialIntro = 0;
    if (mode == GAMESTART_PLAY || mode == GAMESTART_WATCH)
        Tutorial_Detect();

    if (gTutorialIntro) {
        Tutorial_ShowIntro(1);
        gWatchingReplay = 0;
        // The level is still set up below as a live run with recording on, but it stands still
        // behind the intro box.
        Game_Pause();
    } else {
        gMessageBoxStage = 0;
        gWatchingReplay = mode == GAMESTART_WATCH || mode == GAMESTART_WATCH_NO_TUTORIAL ? 1 : 0;
        Game_Resume();
    }

    if (gWatchingReplay) {
        gReplay.Init(gCurrentLevel, gCurrentPlayer);
        if (gWatchedReplay.set && gReplay.Load(gWatchedReplay.key)) {
            Replay_ChooseTickStep();
            const SScreenZone seek = Replay_SeekZone();
            const SScreenZone speed = Replay_SpeedZone();
            DebugTrace("gsGame: seek zone x %d to %d at y %d, speed zone at (%d, %d)\n", seek.left,
                       seek.right, (seek.top + seek.bottom) / 2, (speed.left + speed.right) / 2,
                       (speed.top + speed.bottom) / 2);
            if (!gTutorialIntro) {
                const int own = gCurrentLevel && gCurrentLevel->records.FindRecord(
                                                     RECORDS_LOCAL, gWatchedReplay.key);
                AddUsage(own ? USAGE_LOCAL_CHART_REPLAYS_WATCHED : USAGE_OTHER_REPLAYS_WATCHED);
            }
        } else {
            gWatchingReplay = 0;
        }
    }
    // Tests the flag again instead of using an else, because the block above clears it when the
    // replay fails to load. gReplay is then initialised afresh for recording.
    if (!gWatchingReplay) {
        AddUsage(USAGE_LEVELS_STARTED);
        gReplay.Init(gCurrentLevel, gCurrentPlayer);
        gReplay.StartRecording();
    }

    World_Reset();
    // Placed only now, when gWatchingReplay is final, since the button's height depends on it.
    gMenuButton.Set(0, MenuButtonY(), " Menu ", TEXTBUTTON_LEFT, 1);
    DebugTrace("gsGame: start mode %d, %s\n", mode,
               gWatchingReplay ? "watching a replay" : "live play");
}

// Grants the mark for finishing all levels of the root folder once per player. It acts only while
// the root is the current folder, and a nonzero allRootLevels ends it early.
void Game_CheckAllRootLevels() {
    if (!gCurrentPlayer || gCurrentPlayer->allRootLevels != 0)
        return;
    if (GetCurrentFolderPath()[0] != '\0')
        return;
    CLevelFolder* folder = GetCurrentFolder();
    int levels = 0;
    int finished = 0;
    if (folder) {
        for (CLevelFolder* node : folder->children) {
            // Subfolders and nodes without a level entry count on neither side. With 12 levels in
            // the root, 12 local records of this player are needed.
            if (node->IsFolder() || !node->entry)
                continue;
            ++levels;
            if (node->entry->records.FindPlayerRecord(RECORDS_LOCAL, gGameUID, gCurrentPlayer->id))
                ++finished;
        }
    }
    if (levels != finished)
        return;
    gCurrentPlayer->allRootLevels = 1;
    Settings_Save();
    gShowCongrats = 1;
}

// Chooses what follows the end of a level. The order of the tests matters: a tutorial replay gets
// its outro box and no result page, and a timed-out run leaves before anything is stored.
void Game_LevelEnd() {
    if (gWatchingReplay && Game_IsTutorialReplay()) {
        Tutorial_ShowIntro(2);
        Game_Pause();
        return;
    }
    if (gTimedOut) {
        Game_DrawOverlays(); // the captured frame shows the HUD
        FreezeFrame();
        SetPage(nullptr);
        SetMainWidget(&gLevelFailedList);
        return;
    }
    // A replay reaches the finish too, but its run is already recorded and must not enter the
    // charts or the usage counts again.
    if (!gReplay.IsPlaying())
        StoreFinishedRun();
    QueueGuiSound(GUISOUND_CANCEL);
    FreezeFrame();
    DebugTrace("gsGame: %s\n", gWatchingReplay ? "replay ended" : "level finished");
    if (gWatchingReplay) {
        RecordsChart_ResetScroll();
        SetPage(&gRecordsChart);
        SetMainWidget(&gReplayDoneList);
    } else {
        SetPage(&gLevelDonePage);
        SetMainWidget(&gLevelDoneList);
    }
}

int Game_MenuRequested() {
    return BackPressed() || (gMenuButton.hovered && gInput.buttonPressed[0]);
}

void Game_OpenPauseMenu() {
    QueueGuiSound(GUISOUND_CANCEL);
    FreezeFrame();
    // Only a replay gets the records chart beside its menu. Live play and a tutorial intro open
    // the plain pause list and leave the page as it is.
    if (gWatchingReplay && !gTutorialIntro) {
        SetMainWidget(&gReplayPauseList);
        SetPage(&gRecordsChart);
        DebugTrace("gsGame: replay pause menu opened\n");
    } else {
        SetMainWidget(&gGamePauseList);
        DebugTrace("gsGame: pause menu opened\n");
    }
}

HRESULT CGameScreenState::FrameMove() {
    Gui_ClearSound();
    Timer_Update();
    gInput.Update();
    if (gReplay.IsPlaying())
        Replay_ChooseTickStep();
    // Laid out again every frame, so the button follows a change of screen height or of replay
    // mode.
    gMenuButton.Layout(0, MenuButtonY());

    if (Gui_IsShown()) {
        if (rootWnd)
            rootWnd->SetRect(0, 0, gScreenWidth, gScreenHeight);
        Gui_LayoutMain();
        Gui_LayoutPage();
        Gui_Update();
        // After a level has ended, Back does not close the menu: there is no running game to
        // return to, and the player has to choose an entry.
        if (gLevelOver)
            return EndStep();
        if (!gTutorialIntro && BackPressed()) {
            QueueGuiSound(GUISOUND_CANCEL);
            ApplyDetailChange();
            // A page pushed over another goes back to it through its own Back (the GUI
            // hands it the same key or button); else the menu closes.
            if (gPageDepth == 0) {
                Gui_FadeOut();
                SetPage(nullptr);
            }
        }
        // The fade-out has ended (a fade-in that has not begun to move is not an end).
        if (Gui_GetFadeState() == GUIFADE_HIDDEN) {
            // Play resumes only when the menu is fully gone, and the world takes its first step in
            // the next frame.
            Game_Resume();
            DebugTrace("gsGame: menu closed\n");
        }
        return EndStep();
    }

    // While a message box is open the world is not stepped, but control still reaches the menu
    // request below, so the pause menu can be opened over it.
    if (gMessageBoxStage != 0) {
        Tutorial_AskReplay();
    } else {
        // Paused with neither menu nor box: the step ends before the menu request is read.
        if (Game_IsPaused())
            return EndStep();
        if (gReplay.IsPlaying())
            Replay_HandleSeekAndSpeed();
        // Must precede Game_Update, which would otherwise step the world on the previous frame's
        // input.
        Game_FillWorldInput();
        const bool countingDown = gCountdown > 0.0f;
        Game_Update();
        if (countingDown && gCountdown <= 0.0f)
            DebugTrace("gsGame: countdown over\n");
        if (gLevelOver) {
            // With gFinalTime at 42.0 the result opens once gLevelTime has passed 43.0.
            if (gLevelTime - gFinalTime <= LEVEL_END_DELAY)
                return EndStep();
            Game_LevelEnd();
            if (gMessageBoxStage != 0) // the tutorial's outro box
                return EndStep();
            Gui_FadeIn();
            Gui_Update();
            return EndStep();
        }
    }

    if (!Game_MenuRequested())
        return EndStep();
    Game_OpenPauseMenu();
    Gui_FadeIn();
    Gui_Update();
    return EndStep();
}

HRESULT CGameScreenState::Render() {
    Game_UpdateCursor();
    if (Gui_IsShown()) {
        if (gD3DDevice)
            gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        if (gScreenCapture)
            gScreenCapture->Draw(0, 0);
        // At full fade this gives 0.85 * 255 = 216, so the frozen frame still shows faintly
        // through the backdrop.
        const uint32_t alpha = static_cast<uint32_t>(Gui_GetFade() * 0.85f * 255.0f);
        Sprite_FillRect(0.0f, 0.0f, static_cast<float>(gScreenWidth),
                        static_cast<float>(gScreenHeight), (alpha << 24) | MENU_BACKDROP_RGB);
        WndMgr_DrawAll();
        Tooltip_Render();
        return 0;
    }
    Game_DrawOverlays();
    Tooltip_Render();
    return 0;
}

HRESULT CGameScreenState::Close() {
    DebugTrace("FUNC:   gsGame.Close()\n");
    Tutorial_ReleasePicture();
    gReplay.Close();
    // The scene built from the level goes before the level data itself.
    Level_ReleaseScene();
    Level_Clear();
    Game_Pause();
    Game_FreeResources();
    // The in-game menus and pages do not outlive the state: the next state opens its own.
    SetPage(nullptr);
    SetMainWidget(nullptr);
    // Undoes what Init set up for the game: layout mode 1 and the game's own handling of the
    // cursor.
    Gui_SetShown(0);
    Gui_SetLayoutMode(0);
    App_ShowCursor(1);
    return 0;
}
