// Game states and the screen fade. One state is current at a time; a switch takes two
// frames (a blank frame in the fade colour, then Close of the old state and Init of the
// new), and FadeToState hides the switch behind a fade-out.
#pragma once

#include "platform/base/win32.h"

#include <atomic>
#include <cstdint>

class CGameState {
public:
    // Every state is a global built during static initialisation; building one makes it
    // current, so start-up clears gGameState before it requests the first state.
    CGameState();
    virtual ~CGameState() = default;

    virtual HRESULT Init() { return 0; }
    virtual HRESULT Close() { return 0; }
    virtual HRESULT FrameMove() { return 0; }
    virtual HRESULT Render() { return 0; }
    // Spare slots of the state interface; nothing calls them.
    virtual int Reserved1() { return 0; }
    virtual int Reserved2() { return 0; }
    virtual int Reserved3() { return 0; }
    virtual int Reserved4() { return 0; }
};

// Switch state: 0 idle, 2 switch requested, 1 blank frame done.
extern CGameState* gGameState;
extern CGameState* gPrevState;
extern CGameState* gNextState;
extern int gStateSwitchPhase;

// Fade phases.
enum { FADE_VISIBLE = 0, FADE_IN = 1, FADE_OUT = 2, FADE_COVERED = 3 };

extern float gFadeLevel;           // 1 = screen fully visible, 0 = fully covered
extern float gFadeLastLevel;       // level at the last volume update
extern float gFadeDuration;        // seconds for a full fade in or out
extern uint32_t gFadeColor;        // ARGB of the overlay and of the clear between two states
extern uint32_t gFadePendingColor; // taken over by gFadeColor when the running fade ends
extern int gFadeVolumes;           // the master volumes follow the fade level
extern float gFadeStart;           // gClockTime at which the running fade started
extern int gFadePhase;
extern int gFadeSwitchPending; // 1 while FadeToState waits for its fade-out
extern CGameState* gFadePendingState;

// The loading-screen progress. Advanced by the loader thread, read by the main thread.
extern std::atomic<int> gLoadDone;
extern std::atomic<int> gLoadTotal;

// What the state machine needs from the device, the sprites, the sound system and the
// main loop. Those are later subsystems (or the main glue), so they register here; a
// hook left unset does nothing, which is what a headless run wants.
struct SGameStateHooks {
    void (*clearScreen)(uint32_t argb);    // clear target and depth (z 1.0, stencil 0)
    void (*drawOverlay)(uint32_t argb);    // full-screen viewport, screen-sized filled rect
    void (*applyFadeVolumes)(float level); // master volumes = settings' volumes x level
    void (*requestQuit)();                 // the switch to no state ends the program
};
void GameState_SetHooks(const SGameStateHooks& hooks);
const SGameStateHooks& GameState_GetHooks();

void ChangeState(CGameState* state);
void GameState_Step();
void FadeToState(CGameState* state);

void Fade_In();
void Fade_Out();
void Fade_Update();
void Fade_Draw();
void Fade_SetColor(uint32_t argb);
float Fade_GetLevel();
int Fade_IsRunning();

void Loading_SetTotal(int total);
void Loading_Step();
int Loading_GetDone();
float Loading_GetProgress();
