// The loading state: the first game state of a normal run. It draws the loading screen
// while a loader thread, holding gDeviceMutex, loads what the menus and the game share,
// then fades to the menu.
#pragma once

#include "core/gamestate.h"
#include "platform/base/win32.h"
#include "platform/win32/threads.h"

#include <atomic>
#include <cstdint>

class CSound;
class Image;
class Texture;

// 1 loader not started; 2 loader running; 3 loader done, waiting; 4 switching to the menu.
enum { INTRO_NOT_STARTED = 1, INTRO_LOADING = 2, INTRO_DONE = 3, INTRO_SWITCHING = 4 };

#define INTRO_BACKGROUND 0xFFED9D54u
#define INTRO_MIN_STEPS 50
#define INTRO_SWITCH_DELAY 0.2f

// What the loader thread runs: the job, then the done flag, which the main thread polls
// every frame while the job runs (so it is atomic: set after everything the job did).
struct SThreadJob {
    HANDLE thread;
    void (*job)();
    std::atomic<int> done;
};

extern int gIntroPhase;
extern float gIntroSwitchTime;
extern float gIntroBar;
extern Image gIntroLogo;
extern SThreadJob gIntroJob;
// The job the loading screen starts; Intro_LoaderThread unless a test puts its own.
extern void (*gIntroLoaderJob)();
// 1 once the loading screen has made the shared resources (GameScene_Release gives them back).
extern int gIntroResourcesMade;

class CIntroState : public CGameState {
public:
    HRESULT Init() override;
    HRESULT Close() override;
    HRESULT Render() override;
};
extern CIntroState gsIntro;

// The thread entry: runs the job and sets the done flag (the main thread joins and
// closes the handle).
DWORD WINAPI Thread_Run(LPVOID jobRecord);
// The loading job: everything under gDeviceMutex.
void Intro_LoaderThread();
// The loading total for a stored step count: at least INTRO_MIN_STEPS.
int Intro_LoadingTotal(uint32_t storedSteps);
// The phase step of every frame (after drawing): starts the loader, notices it is done,
// and switches INTRO_SWITCH_DELAY seconds later, never while a fade runs.
void Intro_Advance();

// The shared resources of the menus and the game (fonts, sounds, game-screen textures,
// screen capture); each load that counts is one loading step.
void LoadCommonResources();
// Shared resources the playing state uses; NULL until loaded.
extern CSound* gFinishedSound;         // "Sound/finished.wav", a level was finished
extern Texture* gLevelCompleteTexture; // "tmap/levelComplete.tga", the result banner
extern Texture* gReplaySignTexture;    // "Tmap/r.tga", blinks while a replay plays
// The result banner alone (part of LoadCommonResources; the render tests load it so).
void LoadLevelCompleteBanner();
void ReleaseLevelCompleteBanner();
// Gives back what LoadCommonResources and the loading screen made; run at shutdown.
void GameScene_Release();
