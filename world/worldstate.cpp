/*
 * Copies the running world into an SWorldState and puts it back: tilt, game flow, replay position,
 * random generator and moving objects. Restoring first checks that the state fits the level and
 * replay buffer now in place, then overwrites the globals, so a refused state leaves them as they
 * were. Each Save function has a Restore twin, and a new field must go into both. The state holds
 * no level geometry and no replay stream bytes, so these must still be the ones it was saved with.
 */
#include "world/worldstate.h"

#include "world/gameflow.h"
#include "world/level.h"
#include "world/replay.h"

namespace {

// Turns a finish pointer into its place in gFinishes, so the saved state holds no pointers to
// level objects; -1 stands for no finish, or one not in the list.
int FinishIndex(const CFinish* finish) {
    for (uint32_t i = 0; i < gFinishes.count; ++i)
        if (gFinishes[i] == finish)
            return static_cast<int>(i);
    return -1;
}

// The gravity and board matrix are copied along with the tilt, so a restore brings back their
// exact values without computing them again.
void SaveTilt(SWorldState* state) {
    state->rawTilt = gRawTilt;
    state->mouseTilt = gMouseTilt;
    state->tiltCode = gTiltCode;
    state->tiltTarget = gTiltTarget;
    state->boardTilt = gBoardTilt;
    state->gravity = gGravity;
    state->lastControllerRead = gLastControllerRead;
    state->boardMatrix = gBoardMatrix;
}

void RestoreTilt(const SWorldState& state) {
    gRawTilt = state.rawTilt;
    gMouseTilt = state.mouseTilt;
    gTiltCode = state.tiltCode;
    gTiltTarget = state.tiltTarget;
    gBoardTilt = state.boardTilt;
    gGravity = state.gravity;
    gLastControllerRead = state.lastControllerRead;
    gBoardMatrix = state.boardMatrix;
}

// Takes the tick accumulator as well as the tick count, so the part of a tick already gathered is
// not lost or run twice after a restore.
void SaveFlow(SWorldState* state) {
    state->tickCount = gTickCount;
    state->levelTime = gLevelTime;
    state->tickAccumulator = gTickAccumulator;
    state->countdown = gCountdown;
    state->finalTime = gFinalTime;
    state->lastNotFullTime = gLastNotFullTime;
    state->levelOver = gLevelOver;
    state->timedOut = gTimedOut;
    state->cameraMode = gCameraMode;
    state->timeTick = gTimeTick;
    state->cameraEye = gCameraEye;
    state->cameraTarget = gCameraTarget;
    state->cameraUp = gCameraUp;
    state->boardLightDir = gBoardLightDir;
    state->shadowOffset = gShadowOffset;
}

void RestoreFlow(const SWorldState& state) {
    gTickCount = state.tickCount;
    gLevelTime = state.levelTime;
    gTickAccumulator = state.tickAccumulator;
    gCountdown = state.countdown;
    gFinalTime = state.finalTime;
    gLastNotFullTime = state.lastNotFullTime;
    gLevelOver = state.levelOver;
    gTimedOut = state.timedOut;
    gCameraMode = state.cameraMode;
    gTimeTick = state.timeTick;
    gCameraEye = state.cameraEye;
    gCameraTarget = state.cameraTarget;
    gCameraUp = state.cameraUp;
    gBoardLightDir = state.boardLightDir;
    gShadowOffset = state.shadowOffset;
}

// Saves where the replay stands, not its stream. The cursor becomes an offset from the buffer's
// start, and 0 when there is no buffer. ballCount, streamEnd and the key's l, g and p are not
// saved and keep their current values on a restore.
void SaveReplayPosition(SReplayPosition* position) {
    position->state = gReplay.state;
    position->tick = gReplay.tick;
    position->cursorOffset = gReplay.stream && gReplay.cursor
                                 ? static_cast<uint32_t>(gReplay.cursor - gReplay.stream)
                                 : 0;
    position->finished = gReplay.finished;
    position->lastCode = gReplay.lastCode;
    position->totalTicks = gReplay.totalTicks;
    position->timeMs = gReplay.timeMs;
    position->d = gReplay.d;
    position->t = gReplay.t;
    position->truncated = gReplay.truncated;
    position->recordedTicks = gReplay.recordedTicks;
    position->keyFramesChecked = gReplay.keyFramesChecked;
    position->keyFrameMismatches = gReplay.keyFrameMismatches;
    position->firstMismatchTick = gReplay.firstMismatchTick;
    position->checkFromTick = gReplay.checkFromTick;
}

// The stream buffer is allocated once and kept, so a saved cursor fits it unless the
// state came from a run whose buffer this one never had.
bool FitsReplay(const SReplayPosition& position) {
    if (!gReplay.stream)
        return position.cursorOffset == 0;
    // An offset equal to the buffer size is valid: it is the cursor of a completely filled buffer.
    return position.cursorOffset <= REPLAY_BUFFER_SIZE;
}

// The bytes before the restored cursor must still be those of the saved run. A recording that goes
// on from here overwrites what followed that point. FitsReplay has to pass first, as the offset is
// used unchecked.
void RestoreReplayPosition(const SReplayPosition& position) {
    gReplay.state = position.state;
    gReplay.tick = position.tick;
    // Without a buffer the cursor is left alone, since there is nothing to offset from.
    gReplay.cursor = gReplay.stream ? gReplay.stream + position.cursorOffset : gReplay.cursor;
    gReplay.finished = position.finished;
    gReplay.lastCode = position.lastCode;
    gReplay.totalTicks = position.totalTicks;
    gReplay.timeMs = position.timeMs;
    gReplay.d = position.d;
    gReplay.t = position.t;
    gReplay.truncated = position.truncated;
    gReplay.recordedTicks = position.recordedTicks;
    gReplay.keyFramesChecked = position.keyFramesChecked;
    gReplay.keyFrameMismatches = position.keyFrameMismatches;
    gReplay.firstMismatchTick = position.firstMismatchTick;
    gReplay.checkFromTick = position.checkFromTick;
}

void SaveObjects(SWorldState* state) {
    // Sizes the list to the current level, so a state object can be used again after saving a
    // level with more or fewer balls.
    state->balls.resize(gBalls.count);
    for (uint32_t i = 0; i < gBalls.count; ++i) {
        const CBall* ball = gBalls[i];
        SBallState& saved = state->balls[i];
        saved.orientation = ball->orientation;
        saved.pos = ball->pos;
        saved.vel = ball->vel;
        saved.force = ball->force;
        saved.prevPos = ball->prevPos;
        saved.effVel = ball->effVel;
        saved.state = ball->state;
        saved.stateTime = ball->stateTime;
        saved.inFinish = ball->inFinish;
        // The ball's finish is a pointer into the level and is saved as an index; RestoreObjects
        // turns it back.
        saved.finishIndex = FinishIndex(ball->finish);
    }
    state->finishes.resize(gFinishes.count);
    for (uint32_t i = 0; i < gFinishes.count; ++i) {
        state->finishes[i].ballsIn = gFinishes[i]->ballsIn;
        state->finishes[i].lastChangeTime = gFinishes[i]->lastChangeTime;
        state->finishes[i].open = gFinishes[i]->open;
    }
    state->springHitTimes.resize(gMushrooms.count);
    for (uint32_t i = 0; i < gMushrooms.count; ++i)
        state->springHitTimes[i] = gMushrooms[i]->lastHitTime;
}

// Compares counts only, so a state from another level with the same numbers of balls, finishes and
// springs also passes.
bool FitsObjects(const SWorldState& state) {
    if (state.balls.size() != gBalls.count || state.finishes.size() != gFinishes.count ||
        state.springHitTimes.size() != gMushrooms.count)
        return false;
    // With 2 finishes, the indices -1, 0 and 1 pass. RestoreObjects relies on this when it indexes
    // gFinishes.
    for (const SBallState& ball : state.balls)
        if (ball.finishIndex < -1 || ball.finishIndex >= static_cast<int>(gFinishes.count))
            return false;
    return true;
}

// Writes into the existing objects by list position and creates or removes none, so the lists must
// have the order they had at the save. FitsObjects must have passed, as no index is checked here.
void RestoreObjects(const SWorldState& state) {
    for (uint32_t i = 0; i < gBalls.count; ++i) {
        CBall* ball = gBalls[i];
        const SBallState& saved = state.balls[i];
        ball->orientation = saved.orientation;
        ball->pos = saved.pos;
        ball->vel = saved.vel;
        ball->force = saved.force;
        ball->prevPos = saved.prevPos;
        ball->effVel = saved.effVel;
        ball->state = saved.state;
        ball->stateTime = saved.stateTime;
        ball->inFinish = saved.inFinish;
        // Any index from 0 up is looked up in the current list; -1 clears the pointer.
        ball->finish =
            saved.finishIndex >= 0 ? gFinishes[static_cast<uint32_t>(saved.finishIndex)] : nullptr;
    }
    for (uint32_t i = 0; i < gFinishes.count; ++i) {
        gFinishes[i]->ballsIn = state.finishes[i].ballsIn;
        gFinishes[i]->lastChangeTime = state.finishes[i].lastChangeTime;
        gFinishes[i]->open = state.finishes[i].open;
    }
    for (uint32_t i = 0; i < gMushrooms.count; ++i)
        gMushrooms[i]->lastHitTime = state.springHitTimes[i];
}

} // namespace

// Reads the live globals and changes none of the simulation, so a level with its objects must be
// in place. The lists in the given state are resized, its other fields overwritten.
void World_SaveState(SWorldState* state) {
    SaveTilt(state);
    SaveFlow(state);
    SaveReplayPosition(&state->replay);
    Rand_SaveState(&state->random);
    SaveObjects(state);
}

// Returns 0 with the world unchanged when a check fails, else 1. The checks run left to right and
// stop at the first failure, so the generator is restored only once the objects and the replay
// position are known to fit; putting it earlier could leave a refused state with its random
// numbers already changed.
int World_RestoreState(const SWorldState& state) {
    // The generator is the last check: it refuses a bad state before it changes.
    if (!FitsObjects(state) || !FitsReplay(state.replay) || !Rand_RestoreState(state.random))
        return 0;
    // Nothing from here on can fail, so the world is never left half restored.
    RestoreTilt(state);
    RestoreFlow(state);
    RestoreReplayPosition(state.replay);
    RestoreObjects(state);
    return 1;
}
