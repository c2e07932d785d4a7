// The simulation's state in one value: everything the tick loop and the game flow carry
// from one frame to the next, so that a run can be taken back and played on again alike
// (the level solver's search, the editor's play-test, a fresh start of every test).
//
// Held: the tilt chain, the board matrix, the clocks, the countdown, the finish and
// time-out flags, the camera and what the board's tilt makes of the light, the replay's
// position in its stream, the random generator (the drop shortcut draws from it), and
// every ball, finish and spring field a tick writes.
// Not held, because the caller owns them: the level's objects themselves and their
// shape, the settings, the selected tilt controller, the replay speed and the watching
// and pause flags, the frame's input sample and frame time, the sound mute, and the
// replay's stream bytes and key. Restoring a position in a recording therefore takes the
// recording back to it: the ticks after it are written again.
#pragma once

#include "core/random.h"
#include "core/vec3.h"
#include "platform/d3d8/d3d8types.h"
#include "world/physics.h"

#include <cstdint>
#include <vector>

struct SBallState {
    D3DMATRIX orientation;
    Vec3 pos, vel, force, prevPos, effVel;
    int state;
    float stateTime;
    int inFinish;
    int finishIndex; // index of the ball's finish in gFinishes; -1 for none
};

struct SFinishState {
    int ballsIn;
    float lastChangeTime;
    int open;
};

// Where gReplay stands in its stream, and what its ticks have counted.
struct SReplayPosition {
    int state;
    int tick;
    uint32_t cursorOffset; // the cursor as bytes from the stream's start
    int finished;
    STiltCode lastCode;
    int totalTicks;
    uint32_t timeMs;
    uint32_t d, t; // the key's date and time, written when a recording stops
    int truncated;
    int recordedTicks;
    int keyFramesChecked;
    int keyFrameMismatches;
    int firstMismatchTick;
    int checkFromTick;
};

struct SWorldState {
    // The tilt chain and the board (physics.h).
    Vec3 rawTilt;
    SMouseTilt mouseTilt;
    STiltCode tiltCode;
    Vec3 tiltTarget, boardTilt, gravity;
    float lastControllerRead;
    D3DMATRIX boardMatrix;
    // The game flow (gameflow.h).
    int tickCount;
    float levelTime, tickAccumulator, countdown, finalTime, lastNotFullTime;
    int levelOver, timedOut;
    int cameraMode;
    int timeTick;
    Vec3 cameraEye, cameraTarget, cameraUp;
    Vec3 boardLightDir, shadowOffset;

    SReplayPosition replay;
    SRandomState random;

    // One entry per object of gBalls, gFinishes and gMushrooms, in list order.
    std::vector<SBallState> balls;
    std::vector<SFinishState> finishes;
    std::vector<float> springHitTimes;
};

void World_SaveState(SWorldState* state);
// Puts the saved state back into the loaded level. Returns 0, and changes nothing, when
// the state does not fit it: another count of balls, finishes or springs, or a replay
// position beyond the stream's buffer.
int World_RestoreState(const SWorldState& state);
