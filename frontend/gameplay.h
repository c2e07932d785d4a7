// The playing state gsGame: a level played live or a replay of it watched. It starts the
// level in one of four start modes, runs the game update every frame, opens the in-game
// menus, seeks and speeds a watched replay from its timeline, and one second after the
// level ends stores the run and opens the result pages. It owns the " Menu " button, the
// timeline, the cursor rule and the tutorials' two-button message box.
#pragma once

#include "core/gamestate.h"
#include "frontend/textbutton.h"
#include "world/replay.h"

#include <cstddef>

struct CRecord;

enum EGameStartMode {
    GAMESTART_PLAY = 0,
    GAMESTART_WATCH = 1,             // a replay; the tutorial's when it is the watched one
    GAMESTART_PLAY_NO_INTRO = 2,     // live play without the tutorial box
    GAMESTART_WATCH_NO_TUTORIAL = 3, // a replay without tutorial detection
};

class CGameScreenState : public CGameState {
public:
    int startMode = GAMESTART_PLAY;

    HRESULT Init() override;
    HRESULT Close() override;
    HRESULT FrameMove() override;
    HRESULT Render() override;
};
extern CGameScreenState gsGame;

// The replay shown or offered. It is a copy of the record's key, never a pointer into a
// chart: a new record shifts the chart arrays and a reload after a sync refills them, so
// the record is looked up again (by key) wherever it is needed.
struct SWatchedReplay {
    int set;      // 0: no replay is offered
    int tutorial; // the current tutorial's demonstration (gTutorialRecord)
    SReplayKey key;
};
extern SWatchedReplay gWatchedReplay;
// Offers a record's replay (NULL clears); &gTutorialRecord marks the tutorial's.
void Game_SetWatchedReplay(const CRecord* record);
// Its replay is in the store CReplay::Load reads for its key (the tutorials' store for a
// tutorial key, else the current level's).
int Game_HasWatchedReplay();

extern int gShowCongrats;
extern float gSceneDetail;
extern float gReplaySpeedTarget;
extern int gReplaySpeedDrag;
extern int gTimelineWidth;
extern float gTimelineStep;
extern float gCursorTimer;
extern CTextButton gMenuButton;

void Game_StartLevel();
int Game_IsTutorialReplay();
void Game_DrawOverlays();
void Game_UpdateCursor();
void Game_DrawMessageBox();

// The level end, run once the level has been over for a second (see FrameMove).
void Game_LevelEnd();
// The completion check of a finished run: every level node of the root folder holds a
// local record of the current player. Sets the player's flag, saves, and gShowCongrats.
void Game_CheckAllRootLevels();
// Escape, the right button or a click on " Menu ": pauses and opens the pause menu.
int Game_MenuRequested();
void Game_OpenPauseMenu();

// The timeline: the tick step for a replay length and timeline width (seconds between
// ticks), the label of a tick ("%is", "%im%is", "%ih%im%is").
float Replay_TickStepFor(float lengthSeconds, int timelineWidth);
void Replay_ChooseTickStep();
void Replay_FormatTickLabel(char* out, size_t outSize, int seconds);
void Replay_DrawTimeline();

// The zones of the timeline, in screen pixels with edges included.
struct SScreenZone {
    int left, top, right, bottom;
};
SScreenZone Replay_SeekZone();
// Beside the timeline's bar, above the panel: a press there never seeks.
SScreenZone Replay_SpeedZone();
// The seek time of a pointer x in the bar (clamped to the replay); 0 for a replay of no
// length.
float Replay_SeekTimeAt(int pointerX);
// Handles a press in the seek zone and the speed drag for this frame.
void Replay_HandleSeekAndSpeed();

// The game flow's events as the playing state sounds them: the finished sound, and the
// cancel click on a time-out (registered with Game_SetEventHook).
void Game_PlayEvent(int event);

// Fills the simulation's input sample from the input object (every frame, before
// Game_Update).
void Game_FillWorldInput();
