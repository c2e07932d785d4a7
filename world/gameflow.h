// The game flow of a running level: the per-frame update with its countdown, the fixed
// tick loop that turns frame time into physics ticks, the finish and the time-out, the
// in-game keys, the camera, the restart and the replay seek.
#pragma once

#include "core/vec3.h"

#include <cstdint>

extern int gTickCount;         // ticks run since the reset
extern float gLevelTime;       // float sum of the tick steps; frame time once over
extern float gTickAccumulator; // frame time not yet used by whole ticks
extern float gCountdown;       // 1.5 s at reset, counted down by the frame time
extern int gLevelOver;
extern int gTimedOut;
extern float gFinalTime;       // the result: the run's replay time, or 600 on time-out
extern float gLastNotFullTime; // level time when the circles were last not all full
extern int gCameraMode;        // 0..3
extern float gReplaySpeed;     // playback speed of a watched replay
extern int gWatchingReplay;    // a replay is shown instead of live play
extern int gGamePaused;        // no keys and no ticks while set
extern int gTimeTick;          // the HUD's time-warning tick
extern Vec3 gCameraEye, gCameraTarget, gCameraUp;
extern Vec3 gBoardLightDir; // the light direction turned by the board
extern Vec3 gShadowOffset;  // where a wall top's shadow falls on the board

// What the player did in this frame, as the simulation reads it. The caller fills it
// from its own input device before Game_Update (the game screen from the input object;
// tools and tests by hand), as tilt controllers and tilt plans hand in the tilt: the
// simulation reads no device itself.
struct SWorldInput {
    int levelBoardHeld;     // held: ease the board back to level (space)
    int nextCameraPressed;  // C: the next camera view
    int dropBallPressed;    // O: drop a free ball into an unfilled finish
    int restartPressed;     // R: restart the level
    float mouseDX, mouseDY; // pointer movement of the frame, for the mouse tilt
};
extern SWorldInput gWorldInput;

// Called by World_Reset, so that the device behind gWorldInput drops the presses and the
// movement made before the reset; none is registered in tools and tests.
typedef void (*WorldInputFlushHook)();
void World_SetInputFlushHook(WorldInputFlushHook hook);
WorldInputFlushHook World_GetInputFlushHook();

const float gFinishHoldTime = 0.25f; // every finish must stay full this long
const float gFinishDelay = 1.0f;     // the end-camera blend
const float gTimeLimit = 600.0f;

// Once per frame while a level is shown, with the frame time gFrameDelta.
void Game_Update();
// Runs the ticks due for t seconds of frame time and rebuilds the board matrix.
void Game_Advance(float t);
// After every tick; returns gLevelOver.
int Game_CheckFinish();
// The in-game keys: C camera, O drop a free ball into an unfilled finish, R restart.
void Game_HandleKeys();
// Restarts the loaded level: countdown, clocks, balls, finishes, tilt, replay rewind.
void World_Reset();
// One tick of a replay seek: the replay input and the board filter, no physics.
void World_SkipTick();
// (ms + 0.1) x 0.001, for chart times.
float MsToSeconds(uint32_t milliseconds);

// The light direction of the game screen (the scene sets it from its light; the default
// is the game screen's (0.3, -0.6, -0.6) normalised).
void Game_SetLightDirection(const Vec3* direction);

// The replay speed a requested speed plays at: clamped to 0.25..4, snapped to quarters.
float Game_SnapReplaySpeed(float requested);
// Runs the watched replay again from its start to t seconds (clamped to its length):
// ticks before the last key frame are skipped without physics, the rest are stepped,
// all silently.
void Game_SeekReplay(float seconds);
// The same to a tick, with the accumulator left to hold.
void Game_SeekReplayToTick(int tick, float accumulator);
