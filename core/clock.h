// The frame clock: the time step of each frame as the whole game uses it.
// gClockTime follows real time up to 0.5 s per frame and restarts with every game
// state's Init; gFrameDelta is 0 while the game has no focus, and a frame that took no
// time or more than 0.1 s steps the game by 0.09876 s instead. Main thread only.
#pragma once

#include "platform/base/win32.h"

#include <cstdint>

extern float gFrameDelta;           // seconds of the current frame as the game uses them
extern float gClockTime;            // seconds since the last Timer_Start / Timer_Reset
extern float gTotalTime;            // seconds since start, never reset
extern int gClockMeasured;          // 1 once Timer_Start has run
extern int gClockFps;               // frames per second assumed before the first Timer_Start
extern float gTimeScale;            // factor on the counted deltas
extern int gFrameCount;             // frames since the last reset
extern int gTotalFrames;            // frames since start
extern float gPreciseDelta;         // performance-counter time of the last frame, seconds
extern double gPreciseTime;         // sum of gPreciseDelta since the last reset
extern float gFps;                  // 1 / gPreciseDelta
extern float gFpsSmoothed;          // gFps smoothed over frames
extern int64_t gPrecisionFrequency; // performance-counter frequency

// Starts measured time: gClockTime restarts at 0. Every game state's Init calls it.
void Timer_Start();
// gClockTime and the frame count restart; the time bases restart.
void Timer_Reset();
// The per-frame step with the measured frame time.
void Timer_Update();
// The per-frame step with a given frame time instead of the measured one.
void Timer_SetDelta(float delta);
// gPreciseDelta = counter time since the previous call; gPreciseTime grows by it.
void Timer_MeasureDelta();

// Where the clock reads the performance counter and its frequency. The game keeps the
// platform's QueryPerformanceCounter / QueryPerformanceFrequency; tests put a counter
// of their own here to run frames of exact lengths. NULL restores the platform's.
typedef BOOL (*TimerCounterFunction)(LARGE_INTEGER* value);
void Timer_SetCounterSource(TimerCounterFunction counter, TimerCounterFunction frequency);
