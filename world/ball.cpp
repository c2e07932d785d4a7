// The ball: construction, reset and the rolling orientation. Its physics step is in
// world/physics.cpp.
#include "world/levelobject.h"

#include "graphics/matstack.h"

#include <cmath>

CBall::CBall(const Vec3& position, float ballRadius, float ballDensity, float ballMagnetism)
    : radius(ballRadius), density(ballDensity), magnetism(ballMagnetism) {
    Mat_Identity(&orientation);
    // The ball rests on the board whatever height it was given.
    Vec3_Set(&start, position.x, position.y, radius);
    pos = start;
    prevPos = start;
    Vec3_Set(&vel, 0.0f, 0.0f, 0.0f);
    effVel = vel;
    force = vel;
    mass = radius * density * 3.0f + 1.5f;
    handleCenter = CHandle{};
    handleRadius = CHandle{};
    handleCenter.SetName("center");
    handleRadius.SetName("radius");
    handleRadius.isScale = 1;
}

float CBall::DistanceTo(Vec3 p) {
    float length;
    Object_ToPolar(&p, &pos, &length);
    return std::fabs(length - radius);
}

void CBall::Reset() {
    pos = start;
    pos.z = radius;
    prevPos = pos;
    Vec3_Set(&vel, 0.0f, 0.0f, 0.0f);
    inFinish = 0;
    finish = nullptr;
    stateTime = 0.0f;
    state = BALL_IN_PLAY;
    // Tilted by 45 degrees about x, so the texture faces the camera at the start.
    MatStack_PushIdentity();
    MatStack_Rotate(-0.7853982f, 1.0f, 0.0f, 0.0f);
    MatStack_Get(&orientation);
    MatStack_Pop();
}

void CBall::Roll(CBall* ball, float dt) {
    MatStack_PushIdentity();
    float s = dt / ball->radius;
    Vec3 w;
    Vec3_Scaled(&w, &ball->vel, s);
    MatStack_Rotate(w.x, 0.0f, 1.0f, 0.0f);
    MatStack_Rotate(-w.y, 1.0f, 0.0f, 0.0f);
    MatStack_Mult(&ball->orientation);
    MatStack_Get(&ball->orientation);
    MatStack_Pop();
}
