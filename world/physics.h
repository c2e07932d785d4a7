// The physics step: one tick of 1/250 s.
//
// Nothing but the quantised tilt drives the simulation, so a run is reproduced exactly
// from its recorded tilt codes. The order of operations, the constants and the single
// precision below are what stored replays rely on: every value is a float, every
// constant an f literal, every sum taken in the order written.
#pragma once

#include "core/vec3.h"
#include "platform/d3d8/d3d8types.h"
#include "world/levelobject.h"

#include <cstdint>

struct STiltCode {
    int8_t x, y; // -127..127
};

struct SMouseTilt {
    float x, y;
};

// A tilt controller as the physics reads it: Read writes both axes in -1..1 and returns
// nonzero on success; Play is called when the countdown ends. The controller module
// points gTiltController at the selected controller; NULL means the mouse tilts.
struct STiltController {
    int (*Read)(float* x, float* y);
    void (*Play)();
};

extern Vec3 gRawTilt;             // tilt read from the mouse or a controller (live play)
extern SMouseTilt gMouseTilt;     // mouse movement summed since the last sample
extern STiltCode gTiltCode;       // the quantised tilt: what replays record
extern Vec3 gTiltTarget;          // decoded from gTiltCode; z carries over between samples
extern Vec3 gBoardTilt;           // low-pass-filtered board normal (in key frames)
extern Vec3 gGravity;             // gBoardTilt x -7.81
extern float gLastControllerRead; // level time of the last controller read
extern D3DMATRIX gBoardMatrix;    // look-at matrix of gBoardTilt
extern const STiltController* gTiltController;

const int gTicksPerSecond = 250;
const int gTicksPerSample = 5;
const int gTicksPerKeyFrame = 250;

// One tick.
// Returns 1, or 0 without doing anything when a replay is played and its
// stream has ended.
int World_Step(float dt);

// The broad phase (on at start). While the balls move, a wall whose contact box
// (world/wallbounds.h) lies farther from a ball than its radius is not tested; a pair of
// balls farther apart in x or y than their radii is not tested. The exact tests would
// have found no contact there, and they change nothing when they find none, so a run
// gives the same bits with the broad phase off, when every ball is tested against every
// wall and every ball. The boxes are taken from the walls at every tick, so a wall the
// editor has moved is boxed where it stands.
void World_SetBroadPhase(int on);
int World_BroadPhase();

// The tilt codes: an axis of the raw tilt (|v| <= 0.3 after the limit) to its signed
// byte, and a code back to its target axis (before normalising).
int8_t Tilt_Quantise(float v);
float Tilt_Decode(int8_t code);
// Step 2.2 of a tick: gTiltCode into gTiltTarget, normalised.
void World_DecodeTilt();
// Step 5 of a tick: gBoardTilt blends towards gTiltTarget.
void World_FilterBoard();

// 1 when the ball rests on the floor, a hole's rim or its bowl within its radius; then
// T is the support point and N the support normal.
int Ball_FindSupport(const CBall* ball, Vec3* T, Vec3* N);

// A 64-bit FNV-1a hash over the bits a key frame holds: gBoardTilt, then every ball's
// pos and vel. Equal hashes at the same tick mean equal simulated states.
uint64_t World_StateHash();
