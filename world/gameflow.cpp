/*
 * Runs a level frame by frame: a countdown, then fixed ticks of 1/250 s until the finishes are
 * full or time runs out, then a clock that runs on for the end camera. Game_Update is the frame's
 * entry; it picks the phase, feeds frame time to Game_Advance and derives camera, light and shadow
 * from the result. In play Game_CheckFinish follows each tick and decides whether the level is
 * over. World_Reset puts the shared state back to the start, and replay seeking builds on it by
 * running the ticks again from zero.
 */
#include "world/gameflow.h"

#include "core/clock.h"
#include "core/helpers.h"
#include "core/matrix.h"
#include "core/random.h"
#include "platform/d3d8/d3dx8math.h"
#include "world/level.h"
#include "world/physics.h"
#include "world/replay.h"
#include "world/simevents.h"

#include <cmath>
#include <cstring>

SWorldInput gWorldInput = {};
int gTickCount = 0;
float gLevelTime = 0.0f;
// Frame time not yet turned into ticks, carried over to the next Game_Advance.
float gTickAccumulator = 0.0f;
float gCountdown = 1.5f;
int gLevelOver = 0;
int gTimedOut = 0;
float gFinalTime = 0.0f;
// Level time of the latest check that found a finish not full; the hold time is measured from
// here.
float gLastNotFullTime = 0.0f;
int gCameraMode = 0;
float gReplaySpeed = 1.0f;
int gWatchingReplay = 0;
int gGamePaused = 0;
int gTimeTick = 0;
Vec3 gCameraEye = {0.0f, 0.0f, 0.0f};
Vec3 gCameraTarget = {0.0f, 0.0f, 0.0f};
Vec3 gCameraUp = {0.0f, 0.0f, 1.0f};
Vec3 gBoardLightDir = {0.0f, 0.0f, -1.0f};
Vec3 gShadowOffset = {0.0f, 0.0f, 0.0f};

namespace {

WorldInputFlushHook gInputFlushHook = nullptr;

// The O shortcut keeps its in-finish flags in a table of this many balls; balls beyond
// it are never picked, so no level can run past the table.
const int kShortcutBallTable = 20;

Vec3 gLightDirection = [] {
    Vec3 light = {0.3f, -0.6f, -0.6f};
    Vec3_Normalize(&light);
    return light;
}();

struct SCameraView {
    Vec3 eye, target, up;
};

// Indexed by gCameraMode. The last view looks straight down, so its up vector is y: z would be
// parallel to the line of sight.
const SCameraView kCameraViews[4] = {
    {{0.0f, -8.0f, 8.0f}, {0.0f, -1.5f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, -6.0f, 10.0f}, {0.0f, -0.75f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, -3.0f, 12.0f}, {0.0f, -0.25f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, 0.0f, 12.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
};

// v := v x k + to x (1 - k)
void Blend(Vec3* v, const Vec3& to, float k) {
    Vec3 kept, taken;
    Vec3_Scaled(&kept, v, k);
    Vec3_Scaled(&taken, &to, 1.0f - k);
    Vec3_Sum(v, &kept, &taken);
}

// The tilt vector serves as the view direction, so a level board at (0, 0, 1) gives the identity
// matrix.
void BuildBoardMatrix() {
    D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 at(gBoardTilt.x, gBoardTilt.y, gBoardTilt.z);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX matrix;
    D3DXMatrixLookAtLH(&matrix, &eye, &at, &up);
    gBoardMatrix = matrix;
}

void UpdateLightAndShadow() {
    Mat_RotateVector(&gBoardMatrix, &gLightDirection, &gBoardLightDir);
    // Stretches the light until it covers gWallHeight in z, which leaves x and y as the shadow's
    // shift. On a level board with wall height 1, the light (0.3, -0.6, -0.6) gives (0.5, -1).
    Vec3_Scaled(&gShadowOffset, &gBoardLightDir, -(gWallHeight / gBoardLightDir.z));
    gShadowOffset.z = 0.0f;
}

// The ball's height is dropped but the center's z is not, so centers have to lie at z = 0. A ball
// exactly on the rim counts as inside.
bool InsideFinish(const CBall* ball, const CFinish* finish) {
    Vec3 planar = {ball->pos.x, ball->pos.y, 0.0f};
    return Vec3_Distance(&planar, &finish->center) <= finish->radius;
}

void UpdateCamera() {
    int mode = gCameraMode & 3;
    Vec3 eye = kCameraViews[mode].eye;
    Vec3 target = kCameraViews[mode].target;
    Vec3 up = kCameraViews[mode].up;
    eye.z = eye.z + 2.0f;
    target.z = target.z + 1.0f;
    target.z = target.z + 0.4f;
    target.y = target.y + 0.2f;

    if (gCountdown > 0.0f) {
        // The camera flies in from above over the 1.5 s.
        float c = gCountdown * 0.6666667f;
        // k runs from 0 (wholly the far view) to 1 (wholly the chosen view). With 0.375 s left, c
        // is 0.25 and k is 1 - 0.125 = 0.875.
        float k = 1.0f - c * std::sqrt(c);
        Blend(&eye, Vec3{-3.0f, 4.0f, 18.0f}, k);
        Blend(&target, Vec3{0.0f, 0.0f, 8.0f}, k);
        Blend(&up, Vec3{0.0f, 1.0f, 0.0f}, k);
    }
    if (gLevelOver) {
        // Falls from 1 at the final time to 0 after gFinishDelay, then stays there, so the camera
        // flies away and holds its last position.
        float f = 1.0f - (gLevelTime - gFinalTime) / gFinishDelay;
        if (f < 0.0f)
            f = 0.0f;
        Blend(&eye, Vec3{6.0f, 2.5f, 18.0f}, f);
        Blend(&target, Vec3{0.0f, 0.0f, 6.0f}, f);
        Blend(&up, Vec3{0.0f, 1.0f, 0.0f}, f);
    }
    // Comes after the blends, so the replay's step back of 1.3 along the line of sight applies to
    // the blended view as well.
    if (gWatchingReplay) {
        Vec3 back;
        Vec3_Diff(&back, &eye, &target);
        Vec3_Normalize(&back);
        Vec3_AddScaled(&eye, &back, 1.3f);
        eye.y = eye.y - 1.3f;
        target.y = target.y - 1.3f;
    }
    gCameraEye = eye;
    gCameraTarget = target;
    gCameraUp = up;
}

// Moves the first ball that lies in no finish into the first finish whose count differs from the
// required one. At most one ball moves per call, and it arrives at rest.
void DropBallIntoFinish() {
    int inside[kShortcutBallTable];
    int balls = static_cast<int>(gBalls.count);
    if (balls > kShortcutBallTable)
        balls = kShortcutBallTable;
    for (int i = 0; i < balls; ++i) {
        inside[i] = 0;
        for (const CFinish* finish : gFinishes)
            if (InsideFinish(gBalls[static_cast<uint32_t>(i)], finish))
                inside[i] = 1;
    }
    CFinish* target = nullptr;
    for (CFinish* finish : gFinishes)
        if (finish->ballsIn != finish->ballsRequired) {
            target = finish;
            break;
        }
    if (!target)
        return;
    for (int i = 0; i < balls; ++i) {
        if (inside[i])
            continue;
        CBall* ball = gBalls[static_cast<uint32_t>(i)];
        // Offsets up to 0.7 of the radius on both axes stay in the circle, as 0.7 x sqrt(2) is
        // about 0.99.
        float offsetY = RandSigned(0.7f * target->radius);
        float offsetX = RandSigned(0.7f * target->radius);
        ball->pos.x = target->center.x + offsetX;
        ball->pos.y = target->center.y + offsetY;
        Vec3_Set(&ball->vel, 0.0f, 0.0f, 0.0f);
        return;
    }
}

} // namespace

void Game_SetLightDirection(const Vec3* direction) {
    gLightDirection = *direction;
}

void Game_Update() {
    if (gCountdown > 0.0f) {
        gCountdown = gCountdown - gFrameDelta;
        if (gCountdown < 0.0f) {
            gCountdown = 0.0f;
            if (gTiltController && gTiltController->Play)
                gTiltController->Play();
        }
        // Zero time adds no tick but still rebuilds the board matrix.
        Game_Advance(0.0f);
    } else if (!gLevelOver) {
        // Read even while paused, so the camera and restart keys go on working.
        Game_HandleKeys();
        if (!gGamePaused)
            Game_Advance(gFrameDelta);
    } else {
        // No ticks run any more; only the clock moves, which drives the end camera.
        gLevelTime = gLevelTime + gFrameDelta;
    }
    UpdateCamera();
    UpdateLightAndShadow();
}

// Cuts frame time into whole ticks and keeps the rest: 0.001 left over plus a frame of 0.016 makes
// four ticks and leaves 0.001. Replay speed changes how many ticks run, not their length.
void Game_Advance(float t) {
    if (gReplay.IsPlaying())
        t = t * gReplaySpeed;
    const float step = 1.0f / 250.0f;
    float accumulator = gTickAccumulator + t;
    while (accumulator >= step) {
        // When the step reports zero, the clock and tick count stand still, yet its time is still
        // used up.
        if (World_Step(step)) {
            gLevelTime = gLevelTime + step;
            gTickCount = gTickCount + 1;
        }
        // The finishing tick's step stays in the accumulator.
        if (Game_CheckFinish())
            break;
        accumulator = accumulator - step;
    }
    gTickAccumulator = accumulator;
    BuildBoardMatrix();
    UpdateLightAndShadow();
}

// Recounts the balls in each finish, then decides whether the level is over. The counts are
// refreshed during a replay too, but there the end of the recording decides, not the balls.
int Game_CheckFinish() {
    for (CBall* ball : gBalls)
        ball->inFinish = 0;
    bool allFull = true;
    for (CFinish* finish : gFinishes) {
        int count = 0;
        for (CBall* ball : gBalls) {
            if (InsideFinish(ball, finish)) {
                ++count;
                ball->inFinish = 1;
                ball->finish = finish;
            }
        }
        if (count != finish->ballsIn)
            finish->lastChangeTime = gLevelTime;
        finish->ballsIn = count;
        // Exactly the required count: a circle with a ball too many is not full.
        if (finish->ballsIn != finish->ballsRequired)
            allFull = false;
    }

    if (gReplay.IsPlaying()) {
        gLevelOver = gReplay.IsFinished();
        if (gLevelOver) {
            gFinalTime = gReplay.GetTime();
            Game_SignalEvent(GAMEEVENT_FINISHED);
        }
        return gLevelOver;
    }

    if (allFull) {
        // All finishes must stay full for the whole hold time; one tick with a wrong count starts
        // the wait again.
        if (gLevelTime - gLastNotFullTime >= gFinishHoldTime) {
            gLevelOver = 1;
            if (gReplay.IsRecording()) {
                gReplay.StopRecording();
                gFinalTime = gReplay.GetTime();
            } else {
                // Test play without a recording: the end camera blends from the time the
                // level ended.
                gFinalTime = gLevelTime;
            }
            Game_SignalEvent(GAMEEVENT_FINISHED);
        }
    } else {
        gLastNotFullTime = gLevelTime;
    }

    // The float sum of the ticks reaches 600 s at tick 149,905. The recording runs on.
    if (!gLevelOver && gLevelTime >= gTimeLimit) {
        // Reached only if this tick did not finish the level, so a finish wins over the time
        // limit. The time is set to the limit itself, not to the tick that passed it.
        gFinalTime = gTimeLimit;
        gLevelOver = 1;
        gTimedOut = 1;
        Game_SignalEvent(GAMEEVENT_TIMED_OUT);
    }
    return gLevelOver;
}

void Game_HandleKeys() {
    if (gWorldInput.nextCameraPressed)
        gCameraMode = (gCameraMode + 1) % 4;
    gMouseTilt.x = gMouseTilt.x + gWorldInput.mouseDX;
    gMouseTilt.y = gMouseTilt.y + gWorldInput.mouseDY;
    if (gWorldInput.dropBallPressed)
        DropBallIntoFinish();
    // Comes last because World_Reset clears the mouse tilt and the input read above. It also
    // zeroes gFrameDelta, so the rest of this frame advances nothing.
    if (gWorldInput.restartPressed)
        World_Reset();
}

WorldInputFlushHook World_GetInputFlushHook() {
    return gInputFlushHook;
}

void World_SetInputFlushHook(WorldInputFlushHook hook) {
    gInputFlushHook = hook;
}

void World_Reset() {
    Timer_Start();
    gLevelTime = 0.0f;
    gCountdown = 1.5f;
    gTickCount = 0;
    gLevelOver = 0;
    gTimedOut = 0;
    gLastNotFullTime = 0.0f;
    gTickAccumulator = 0.0f;
    gTimeTick = 0;
    gLastControllerRead = -1.0f;

    for (CBall* ball : gBalls)
        ball->Reset();
    for (CFinish* finish : gFinishes) {
        finish->ballsIn = 0;
        finish->lastChangeTime = gLevelTime;
        finish->open = 1;
    }
    for (CMushroom* spring : gMushrooms)
        spring->lastHitTime = -1.0f;

    Vec3_Set(&gBoardTilt, 0.0f, 0.0f, 1.0f);
    // The raw, target and actual tilt start out equal, with gravity pointing against the board's
    // normal.
    gRawTilt = gBoardTilt;
    gTiltTarget = gBoardTilt;
    Vec3_Scaled(&gGravity, &gBoardTilt, -7.81f);

    gReplay.Rewind();
    BuildBoardMatrix();

    // A zero frame sets the camera, light and shadow without using up the countdown.
    gFrameDelta = 0.0f;
    // The countdown is already back at 1.5 here, so this call takes the countdown branch and
    // cannot come back to World_Reset through the keys.
    Game_Update();

    gTiltCode.x = 0;
    gTiltCode.y = 0;
    gMouseTilt.x = 0.0f;
    gMouseTilt.y = 0.0f;
    // Presses and movement made before the reset count for nothing.
    gWorldInput = SWorldInput{};
    if (gInputFlushHook)
        gInputFlushHook();
}

// Replays only the tilt part of a tick, without World_Step. gTickCount must already be the number
// of the tick being skipped, since it selects the ticks that decode a sample.
void World_SkipTick() {
    if (gReplay.IsPlaying() && !gReplay.PlayTick())
        return;
    if (gTickCount % gTicksPerSample == 0)
        World_DecodeTilt();
    World_FilterBoard();
}

// The extra 0.1 ms keeps the float above its millisecond: 1500 becomes about 1.5001, which still
// truncates to 1500 ms.
float MsToSeconds(uint32_t milliseconds) {
    return (static_cast<float>(milliseconds) + 0.1f) * 0.001f;
}

// Rounds to the nearest quarter within 0.25 to 4: 1.1 gives floor(4.9) / 4 = 1, and 1.13 gives
// floor(5.02) / 4 = 1.25.
float Game_SnapReplaySpeed(float requested) {
    float target = ClampF(requested, 0.25f, 4.0f);
    return FloorF((target + 0.125f) * 4.0f) * 0.25f;
}

void Game_SeekReplayToTick(int tick, float accumulator) {
    World_Reset();
    gTickCount = 0;
    gLevelTime = 0.0f;
    // Undoes the countdown that World_Reset has just started, so the replay goes on at once.
    gCountdown = 0.0f;
    gTickAccumulator = accumulator;
    int keyFrame = gReplay.FindKeyframe(tick);
    gReplay.checkFromTick = keyFrame + 1;
    const float step = 1.0f / 250.0f;
    gSoundsMuted = 1;
    // Ticks before the key frame replay the tilt alone, the rest are simulated in full: for tick
    // 1000 with key frame 900, 900 are skipped and 100 stepped. Both kinds advance the count and
    // clock.
    for (int i = 0; i < tick; ++i) {
        if (i < keyFrame)
            World_SkipTick();
        else
            World_Step(step);
        gTickCount = gTickCount + 1;
        gLevelTime = gLevelTime + step;
    }
    gSoundsMuted = 0;
    Game_CheckFinish();
}

void Game_SeekReplay(float seconds) {
    // Not a time (a NaN from a slider gone wrong, an infinity): the replay plays on.
    if (!std::isfinite(seconds))
        return;
    float length = gReplay.GetTime();
    float t = ClampF(seconds, 0.0f, length);
    // Splits the time into whole ticks and a remainder for the accumulator: 2.5019 s becomes tick
    // 625 and about 0.0019 s.
    int tick = static_cast<int>(t * 250.0f);
    float accumulator = t - static_cast<float>(tick) / 250.0f;
    Game_SeekReplayToTick(tick, accumulator);
}
