#include "world/physics.h"

#include "core/helpers.h"
#include "core/matrix.h"
#include "core/options.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/replay.h"
#include "world/simevents.h"

#include <cfloat>
#include <cmath>
#include <cstring>

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

Vec3 gRawTilt = {0.0f, 0.0f, 1.0f};
SMouseTilt gMouseTilt = {0.0f, 0.0f};
STiltCode gTiltCode = {0, 0};
Vec3 gTiltTarget = {0.0f, 0.0f, 1.0f};
Vec3 gBoardTilt = {0.0f, 0.0f, 1.0f};
Vec3 gGravity = {0.0f, 0.0f, -7.81f};
float gLastControllerRead = -1.0f;
D3DMATRIX gBoardMatrix = [] {
    D3DMATRIX identity;
    Mat_Identity(&identity);
    return identity;
}();
const STiltController* gTiltController = nullptr;

namespace {

// The board filter keeps 0.9 of the old tilt and takes 1 - 0.9 (as a float:
// 0.10000002) of the target.
const float kFilterKeep = 0.9f;
const float kFilterTake = 1.0f - kFilterKeep;
const float kTiltLimit = 0.3f;

int gBroadPhaseOn = 1;
// One box per wall of gWalls, in list order, taken at the start of every tick's moves.
CWallBoxes gWallBoxes;
// Set only while this tick's balls move: collisions outside a tick test every wall.
bool gWallBoxesCurrent = false;

// A non-finite reading becomes 0 and the axis is held to the controller's -1..1.
float SanitiseControllerAxis(float v) {
    if (!std::isfinite(v))
        return 0.0f;
    return ClampF(v, -1.0f, 1.0f);
}

void ReadController() {
    if (!(std::fabs(gLevelTime - gLastControllerRead) > 0.02f))
        return;
    gLastControllerRead = gLevelTime;
    gTiltController->Read(&gRawTilt.x, &gRawTilt.y);
    float c = gOptions.mouseSensitivity * 2.0f + 0.5f;
    float x = SanitiseControllerAxis(gRawTilt.x) * c * -0.3f;
    float y = SanitiseControllerAxis(gRawTilt.y) * c * 0.3f;
    float planar = std::sqrt(x * x + y * y);
    // A strong reading at a high sensitivity leaves the tilt beyond the unit circle: its
    // height is then 0, not the root of a negative number.
    float heightSquared = 1.0f - planar * planar;
    if (heightSquared < 0.0f)
        heightSquared = 0.0f;
    Vec3_Set(&gRawTilt, x, y, std::sqrt(heightSquared));
    Vec3_Normalize(&gRawTilt);
}

void SampleMouse() {
    Vec3 unitX = {1.0f, 0.0f, 0.0f};
    Vec3 unitY = {0.0f, 1.0f, 0.0f};
    Vec3 u, v;
    Mat_RotateVector(&gBoardMatrix, &unitX, &u);
    Mat_RotateVector(&gBoardMatrix, &unitY, &v);
    float s = gOptions.invertMouse ? -1.0f : 1.0f;
    float k = gOptions.mouseSensitivity * 2.0f + 0.3f;
    // The inversion acts on the forward axis only.
    Vec3_AddScaled(&gRawTilt, &u, gMouseTilt.x * k * -0.15f);
    Vec3_AddScaled(&gRawTilt, &v, gMouseTilt.y * k * s * 0.15f);
}

// Live play, every fifth tick: read the tilt and quantise it into gTiltCode.
void SampleTilt() {
    if (gTiltController && gTiltController->Read)
        ReadController();
    else
        SampleMouse();
    gMouseTilt.x = 0.0f;
    gMouseTilt.y = 0.0f;

    if (!std::isfinite(gRawTilt.x) || !std::isfinite(gRawTilt.y) || !std::isfinite(gRawTilt.z))
        Vec3_Set(&gRawTilt, 0.0f, 0.0f, 1.0f);
    float length = std::sqrt(gRawTilt.y * gRawTilt.y + gRawTilt.x * gRawTilt.x);
    if (length > kTiltLimit) {
        float scale = kTiltLimit / length;
        gRawTilt.x = gRawTilt.x * scale;
        gRawTilt.y = gRawTilt.y * scale;
        gRawTilt.z = std::sqrt(1.0f - kTiltLimit * kTiltLimit);
    }
    gTiltCode.x = Tilt_Quantise(gRawTilt.x);
    gTiltCode.y = Tilt_Quantise(gRawTilt.y);
}

void ApplyMagnets() {
    for (CBall* ball : gBalls) {
        for (CMagnet* magnet : gMagnets) {
            Vec3 d;
            Vec3_Diff(&d, &magnet->center, &ball->pos);
            d.z = 0.0f;
            float length = Vec3_Length(&d);
            float magnetStrength = std::fabs(magnet->strength);
            float ballStrength = std::fabs(ball->magnetism);
            float reach = magnetStrength > ballStrength ? magnetStrength : ballStrength;
            if (0.7f * length < reach) {
                float sign = magnet->strength >= 0.0f ? 1.0f : -1.0f;
                float pull = ((((reach - 0.7f * length) * ball->mass) * sign) *
                              (magnetStrength + ballStrength)) *
                             4.0f;
                Vec3_AddScaled(&ball->force, &d, pull);
            }
        }
    }
}

void UpdateBallStates() {
    for (CBall* ball : gBalls) {
        if (ball->state == BALL_CAPTURED && gLevelTime - ball->stateTime > 1.0f) {
            ball->pos.x = 100.0f;
            ball->pos.z = 100.0f;
            ball->state = BALL_GONE;
        } else if (ball->state == BALL_LOST && gLevelTime - ball->stateTime > 1.0f) {
            ball->Reset();
        }
    }
}

void TakeWallBoxes() {
    gWallBoxesCurrent = false;
    if (!gBroadPhaseOn)
        return;
    gWallBoxes.Take(gWalls.items, gWalls.count);
    gWallBoxesCurrent = true;
}

// 1 when two balls are so far apart in x or y that CollideBall cannot find them
// overlapping. Its test needs the distance below the sum of the radii, and the distance
// is at least |dx| (1 - 2^-24)^3 and the same for dy; the margins here (10^-3 of the sum
// and 10^-3 besides) are far wider than that and the rounding of the test's subtractions.
// The comparisons are false on a NaN, so such balls are always tested.
bool BallsApart(const CBall* a, const CBall* b) {
    float reach = (a->radius + b->radius) * 1.001f + 1.0e-3f;
    float dx = std::fabs(b->pos.x - a->pos.x);
    float dy = std::fabs(b->pos.y - a->pos.y);
    return dx > reach || dy > reach;
}

void CollideBalls() {
    uint32_t count = gBalls.count;
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < count; ++j)
            if (i != j && !(gBroadPhaseOn && BallsApart(gBalls[i], gBalls[j])))
                gBalls[i]->CollideBall(gBalls[j]);
}

void HashBytes(uint64_t* hash, const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        *hash ^= p[i];
        *hash *= 1099511628211ull;
    }
}

void HashFloat(uint64_t* hash, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    uint8_t le[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                     static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    HashBytes(hash, le, sizeof(le));
}

void HashVec3(uint64_t* hash, const Vec3& v) {
    HashFloat(hash, v.x);
    HashFloat(hash, v.y);
    HashFloat(hash, v.z);
}

} // namespace

int8_t Tilt_Quantise(float v) {
    if (!std::isfinite(v))
        v = 0.0f;
    float magnitude = std::trunc(127.0f * std::sqrt(std::fabs(v * 3.3333333f)));
    float code = std::trunc(SignF(v) * magnitude);
    // |v| <= 0.3 gives -127..127; anything else is held there before the conversion.
    code = ClampF(code, -127.0f, 127.0f);
    return static_cast<int8_t>(static_cast<int>(code));
}

float Tilt_Decode(int8_t code) {
    float c = static_cast<float>(code);
    float t = c * 0.007874016f;
    return SignF(c) * (t * t) * 0.3f;
}

void World_DecodeTilt() {
    gTiltTarget.x = Tilt_Decode(gTiltCode.x);
    gTiltTarget.y = Tilt_Decode(gTiltCode.y);
    // z keeps its previous value (1.0 after a reset).
    Vec3_Normalize(&gTiltTarget);
}

void World_FilterBoard() {
    gBoardTilt.x = gBoardTilt.x * kFilterKeep + gTiltTarget.x * kFilterTake;
    gBoardTilt.y = gBoardTilt.y * kFilterKeep + gTiltTarget.y * kFilterTake;
    Vec3_Normalize(&gBoardTilt);
}

int World_Step(float dt) {
    bool playing = gReplay.IsPlaying() != 0;
    // 1. Replay input: the recorded deltas (and, at key frames, the state) arrive here.
    if (playing && !gReplay.PlayTick())
        return 0;

    // 2. Every fifth tick: sample and quantise (live play only), then decode.
    if (gTickCount % gTicksPerSample == 0) {
        if (!playing)
            SampleTilt();
        World_DecodeTilt();
    }

    // 3. Recording sees this tick's codes and the state from before this tick's step.
    if (gReplay.IsRecording())
        gReplay.RecordTick();

    // 4. Holding space eases the board back to level at the next samples.
    if (!playing && gWorldInput.levelBoardHeld) {
        gRawTilt.x = gRawTilt.x * 0.92f;
        gRawTilt.y = gRawTilt.y * 0.92f;
    }

    // 5.-6. Board filter and gravity.
    World_FilterBoard();
    Vec3_Scaled(&gGravity, &gBoardTilt, -7.81f);

    // 7.-9. Forces of this tick.
    for (CBall* ball : gBalls)
        Vec3_Set(&ball->force, 0.0f, 0.0f, 0.0f);
    UpdateBallStates();
    ApplyMagnets();

    // 10. Move every ball, walls included. Nothing in a tick moves a wall, so the boxes
    // taken here hold for all of it.
    TakeWallBoxes();
    for (CBall* ball : gBalls) {
        ball->Update(dt);
        CBall::Roll(ball, dt);
    }
    gWallBoxesCurrent = false;

    // 11. Every ordered pair; the second visit of a pair sees the first one's corrections.
    CollideBalls();
    return 1;
}

void World_SetBroadPhase(int on) {
    gBroadPhaseOn = on ? 1 : 0;
}

int World_BroadPhase() {
    return gBroadPhaseOn;
}

int Ball_FindSupport(const CBall* ball, Vec3* T, Vec3* N) {
    if (ball->pos.z > ball->radius)
        return 0;
    float best = 1.0e10f;
    Vec3 q = {ball->pos.x, ball->pos.y, 0.0f};

    const CHole* hole = nullptr;
    for (const CHole* candidate : gHoles) {
        Vec3 fromCenter;
        Vec3_Diff(&fromCenter, &q, &candidate->center);
        float length = Vec3_Length(&fromCenter);
        if (length < candidate->radius) {
            hole = candidate;
            // Onto the rim, unless the ball is exactly above the centre.
            if (length > 0.0f)
                Vec3_AddScaled(&q, &fromCenter, (candidate->radius - length) / length);
            break;
        }
    }

    // Floor or rim.
    Vec3 f;
    Vec3_Diff(&f, &ball->pos, &q);
    float floorDistance = Vec3_Length(&f);
    if (floorDistance < best) {
        best = floorDistance;
        *T = q;
        // A ball of no radius lying on the board has no direction to the support: the
        // normal stays up.
        if (floorDistance > 0.0f) {
            Vec3_Normalize(&f);
            *N = f;
        } else {
            Vec3_Set(N, 0.0f, 0.0f, 1.0f);
        }
    }

    // The bowl, when the centre lies inside the bowl sphere within one radius of it.
    if (hole) {
        Vec3 h;
        Vec3_Diff(&h, &ball->pos, &hole->bowlCenter);
        float e = (Vec3_Length(&h) + ball->radius) - hole->bowlRadius;
        if (e < ball->radius && e > 0.0f) {
            Vec3_Normalize(&h);
            Vec3 p;
            Vec3_MulAdd(&p, &hole->bowlCenter, &h, hole->bowlRadius);
            float distance = Vec3_Distance(&ball->pos, &p);
            if (p.z < 0.0f && distance < best) {
                best = distance;
                *T = p;
                Vec3_Scaled(N, &h, -1.0f);
            }
        }
    }
    return best <= ball->radius;
}

void CBall::Update(float dt) {
    Vec3 a, n, j, t;
    Vec3_Scaled(&a, &gGravity, 9.81f);
    Vec3_Set(&n, 0.0f, 0.0f, 1.0f);
    Vec3_Set(&j, 0.0f, 0.0f, 0.0f);
    Vec3_Set(&t, 0.0f, 0.0f, 0.0f);

    if (Ball_FindSupport(this, &t, &n)) {
        // Exactly one radius from the support point.
        Vec3 d;
        Vec3_Diff(&d, &pos, &t);
        float length = Vec3_Length(&d);
        if (length != 0.0f)
            Vec3_AddScaled(&pos, &d, (radius - length) / length);

        float along = Vec3_Dot(&a, &n);
        if (t.z < 0.0f) {
            // In a hole's bowl: moving outwards gets 1.2 times the support push.
            Vec3 planar = {vel.x, vel.y, 0.0f};
            float k = Vec3_Dot(&planar, &n) < 0.0f ? 1.2f : 1.0f;
            n.z = n.z / k;
            Vec3_AddScaled(&a, &n, -(k * along));
        } else {
            Vec3_AddScaled(&a, &n, -along);
        }

        // The bounce impulse is always vertical.
        float into = Vec3_Dot(&vel, &n);
        if (into < 0.0f) {
            Vec3 up = {0.0f, 0.0f, 1.0f};
            Vec3_AddScaled(&j, &up, into * mass * -1.7f);
        }

        float mu = 0.08f;
        if (t.z < 0.0f)
            mu = ClampF(Vec3_Length(&vel) * 0.5f, 0.0f, 1.0f) * 0.24f + 0.08f;
        Vec3 w = {vel.x, vel.y, 0.0f};
        if (Vec3_Length(&w) > 0.0f) {
            Vec3_Normalize(&w);
            Vec3_AddScaled(&a, &w, mu * mass * -9.81f);
        }
    }

    // Springs push the ball out to touch them and kick it away.
    for (CMushroom* spring : gMushrooms) {
        Vec3 d;
        Vec3_Diff(&d, &spring->center, &pos);
        d.z = 0.0f;
        float length = Vec3_Length(&d);
        float gap = length - radius;
        // A ball centred exactly on a spring has no direction to be pushed in.
        if (gap < spring->radius && length != 0.0f) {
            Vec3_Normalize(&d);
            Vec3_AddScaled(&pos, &d, gap - spring->radius);
            if (Vec3_Dot(&d, &vel) >= 0.0f) {
                Vec3_AddScaled(&j, &d, spring->strength * -20.0f);
                spring->lastHitTime = gLevelTime;
                Sound_PlaySpring(Vec3_Length(&effVel) * radius * 0.05f + 0.2f);
            }
        }
    }

    Vec3_AddTo(&a, &force);

    for (CWind* wind : gWinds) {
        Vec3 push;
        if (wind->Push(pos, &push, radius))
            Vec3_AddScaled(&a, &push, radius * 30.0f);
    }

    // Semi-implicit Euler. Gravity and wind are divided by the mass although they were
    // not multiplied by it: heavier balls answer the tilt more slowly.
    float inverseMass = 1.0f / mass;
    Vec3 accel;
    Vec3_Scaled(&accel, &a, inverseMass);
    Vec3_AddScaled(&vel, &accel, dt);
    Vec3_AddScaled(&pos, &vel, dt);
    Vec3_AddScaled(&vel, &j, inverseMass);

    CollideWalls();

    Vec3 moved;
    Vec3_Diff(&moved, &pos, &prevPos);
    Vec3_Scaled(&effVel, &moved, 1.0f / dt);
    prevPos = pos;
}

namespace {

// The exact test of one ball against one wall; 1 when they touched and the ball was
// pushed out and bounced.
int CollideWall(CBall* ball, CWall* wall) {
    Vec3 q;
    float distance = wall->ClosestPoint(ball->pos, ball->radius, &q);
    if (!(distance < ball->radius))
        return 0;
    Vec3 n;
    Vec3_Diff(&n, &ball->pos, &q);
    float length = Vec3_Length(&n);
    // A centre exactly on a thin wall has no side to be pushed to.
    if (length == 0.0f)
        return 0;
    Vec3_AddScaled(&ball->pos, &n, (ball->radius - length) / length);
    Vec3_Normalize(&n);
    Vec3_AddScaled(&ball->vel, &n, Vec3_Dot(&ball->vel, &n) * -1.4f);
    Vec3_ScaleBy(&ball->vel, 0.997f);
    Sound_PlayWallHit(std::fabs(Vec3_Dot(&ball->effVel, &n)) * 0.1f);
    return 1;
}

} // namespace

// Each wall sees the position the walls before it left: after a contact, the walls still
// to come are held against their boxes again.
void CBall::CollideWalls() {
    uint32_t count = gWalls.count;
    if (!gWallBoxesCurrent || gWallBoxes.Count() != count) {
        for (uint32_t i = 0; i < count; ++i)
            CollideWall(this, gWalls[i]);
        return;
    }
    float reach = WallBounds_Reach(radius);
    for (uint32_t chunk = 0; chunk * CWallBoxes::kChunk < count; ++chunk) {
        uint64_t kept = gWallBoxes.Kept(chunk, pos, reach);
        while (kept) {
            uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(kept));
            uint64_t after = bit == 63u ? 0u : ~((uint64_t{2} << bit) - 1u);
            if (CollideWall(this, gWalls[chunk * CWallBoxes::kChunk + bit]))
                kept = gWallBoxes.Kept(chunk, pos, reach) & after;
            else
                kept &= after;
        }
    }
}

void CBall::CollideBall(CBall* other) {
    float penetration = Vec3_Distance(&pos, &other->pos) - radius - other->radius;
    if (!(penetration < 0.0f))
        return;
    Vec3 n;
    Vec3_Diff(&n, &other->pos, &pos);
    // Two balls at the same centre have no direction to separate along.
    if (Vec3_Length(&n) == 0.0f)
        return;
    Vec3_Normalize(&n);
    float share = mass / (other->mass + mass);
    Vec3_AddScaled(&pos, &n, (1.0f - share) * penetration);
    Vec3_AddScaled(&other->pos, &n, -(share * penetration));

    Vec3 relative;
    Vec3_Diff(&relative, &vel, &other->vel);
    float impulse = 2.0f * Vec3_Dot(&relative, &n);
    if (!(impulse > 0.0f))
        return;
    Vec3_AddScaled(&vel, &n, (1.0f - share) * impulse * -0.8f);
    Vec3_AddScaled(&other->vel, &n, impulse * share * 0.8f);
    Vec3_ScaleBy(&vel, 0.9995f);
    Vec3_ScaleBy(&other->vel, 0.9995f);
    Vec3 relativeEff;
    Vec3_Diff(&relativeEff, &effVel, &other->effVel);
    Sound_PlayBallHit(2.0f * Vec3_Dot(&relativeEff, &n) * 0.05f);
}

uint64_t World_StateHash() {
    uint64_t hash = 14695981039346656037ull;
    HashVec3(&hash, gBoardTilt);
    for (const CBall* ball : gBalls) {
        HashVec3(&hash, ball->pos);
        HashVec3(&hash, ball->vel);
    }
    return hash;
}
