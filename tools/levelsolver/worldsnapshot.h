// A copy of everything the simulation of the loaded level carries from tick to tick, so
// that a search can try a move, look at the outcome and go back. What is copied is the
// state of the physics and the game flow: the tilt chain, the clocks, the finish
// bookkeeping and every ball, finish and spring field a tick writes.
#pragma once

#include "core/vec3.h"
#include "platform/d3d8/d3d8types.h"
#include "world/physics.h"

#include <vector>

struct SBallState {
    D3DMATRIX orientation;
    Vec3 pos, vel, force, prevPos, effVel;
    int state;
    float stateTime;
    int inFinish;
    int finishIndex; // -1 for none
};

struct SFinishState {
    int ballsIn;
    float lastChangeTime;
    int open;
};

struct SWorldSnapshot {
    Vec3 rawTilt, tiltTarget, boardTilt, gravity;
    SMouseTilt mouseTilt;
    STiltCode tiltCode;
    float lastControllerRead;
    D3DMATRIX boardMatrix;
    int tickCount;
    float levelTime, tickAccumulator, countdown, finalTime, lastNotFullTime;
    int levelOver, timedOut;
    std::vector<SBallState> balls;
    std::vector<SFinishState> finishes;
    std::vector<float> springHitTimes;
};

void Snapshot_Take(SWorldSnapshot* snapshot);
void Snapshot_Restore(const SWorldSnapshot& snapshot);
