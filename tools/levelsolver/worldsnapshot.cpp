/*
 * Copies the changing world state out of the globals and the loaded level's objects, and later
 * writes it back into the same objects. The two functions mirror each other: each field one reads,
 * the other assigns, so a new field must go into both and into the header's structs. Objects are
 * matched by their position in the level's lists, and none is created or removed, so a snapshot is
 * tied to the level that was loaded when it was taken.
 */
#include "worldsnapshot.h"

#include "world/gameflow.h"
#include "world/level.h"

namespace {

// Finds the finish by linear search, so that the snapshot holds a list position instead of a
// pointer into the level. A null pointer matches no entry and gives -1.
int FinishIndex(const CFinish* finish) {
    for (uint32_t i = 0; i < gFinishes.count; ++i)
        if (gFinishes[i] == finish)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void Snapshot_Take(SWorldSnapshot* snapshot) {
    snapshot->rawTilt = gRawTilt;
    snapshot->tiltTarget = gTiltTarget;
    snapshot->boardTilt = gBoardTilt;
    snapshot->gravity = gGravity;
    snapshot->mouseTilt = gMouseTilt;
    snapshot->tiltCode = gTiltCode;
    snapshot->lastControllerRead = gLastControllerRead;
    snapshot->boardMatrix = gBoardMatrix;
    snapshot->tickCount = gTickCount;
    snapshot->levelTime = gLevelTime;
    snapshot->tickAccumulator = gTickAccumulator;
    snapshot->countdown = gCountdown;
    snapshot->finalTime = gFinalTime;
    snapshot->lastNotFullTime = gLastNotFullTime;
    snapshot->levelOver = gLevelOver;
    snapshot->timedOut = gTimedOut;

    // Resizing to the current count lets one snapshot be reused: a later take overwrites the
    // entries and drops any surplus.
    snapshot->balls.resize(gBalls.count);
    for (uint32_t i = 0; i < gBalls.count; ++i) {
        const CBall* ball = gBalls[i];
        SBallState& state = snapshot->balls[i];
        state.orientation = ball->orientation;
        state.pos = ball->pos;
        state.vel = ball->vel;
        state.force = ball->force;
        state.prevPos = ball->prevPos;
        state.effVel = ball->effVel;
        state.state = ball->state;
        state.stateTime = ball->stateTime;
        state.inFinish = ball->inFinish;
        state.finishIndex = FinishIndex(ball->finish);
    }
    snapshot->finishes.resize(gFinishes.count);
    for (uint32_t i = 0; i < gFinishes.count; ++i) {
        snapshot->finishes[i].ballsIn = gFinishes[i]->ballsIn;
        snapshot->finishes[i].lastChangeTime = gFinishes[i]->lastChangeTime;
        snapshot->finishes[i].open = gFinishes[i]->open;
    }
    snapshot->springHitTimes.resize(gMushrooms.count);
    for (uint32_t i = 0; i < gMushrooms.count; ++i)
        snapshot->springHitTimes[i] = gMushrooms[i]->lastHitTime;
}

void Snapshot_Restore(const SWorldSnapshot& snapshot) {
    gRawTilt = snapshot.rawTilt;
    gTiltTarget = snapshot.tiltTarget;
    gBoardTilt = snapshot.boardTilt;
    gGravity = snapshot.gravity;
    gMouseTilt = snapshot.mouseTilt;
    gTiltCode = snapshot.tiltCode;
    gLastControllerRead = snapshot.lastControllerRead;
    gBoardMatrix = snapshot.boardMatrix;
    gTickCount = snapshot.tickCount;
    gLevelTime = snapshot.levelTime;
    gTickAccumulator = snapshot.tickAccumulator;
    gCountdown = snapshot.countdown;
    gFinalTime = snapshot.finalTime;
    gLastNotFullTime = snapshot.lastNotFullTime;
    // Flags raised since the snapshot are undone together with the clocks, so a try that ended the
    // level does not carry its ending into the next one.
    gLevelOver = snapshot.levelOver;
    gTimedOut = snapshot.timedOut;

    // Stops at the shorter of the two lists, so balls without a saved state keep their present
    // one.
    for (uint32_t i = 0; i < gBalls.count && i < snapshot.balls.size(); ++i) {
        CBall* ball = gBalls[i];
        const SBallState& state = snapshot.balls[i];
        ball->orientation = state.orientation;
        ball->pos = state.pos;
        ball->vel = state.vel;
        ball->force = state.force;
        ball->prevPos = state.prevPos;
        ball->effVel = state.effVel;
        ball->state = state.state;
        ball->stateTime = state.stateTime;
        ball->inFinish = state.inFinish;
        // Here -1 becomes a null pointer again; any other index counts on the same finishes being
        // loaded as when the snapshot was taken.
        ball->finish =
            state.finishIndex >= 0 ? gFinishes[static_cast<uint32_t>(state.finishIndex)] : nullptr;
    }
    for (uint32_t i = 0; i < gFinishes.count && i < snapshot.finishes.size(); ++i) {
        gFinishes[i]->ballsIn = snapshot.finishes[i].ballsIn;
        gFinishes[i]->lastChangeTime = snapshot.finishes[i].lastChangeTime;
        gFinishes[i]->open = snapshot.finishes[i].open;
    }
    for (uint32_t i = 0; i < gMushrooms.count && i < snapshot.springHitTimes.size(); ++i)
        gMushrooms[i]->lastHitTime = snapshot.springHitTimes[i];
}
