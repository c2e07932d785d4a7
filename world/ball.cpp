// The ball: construction, reset and the rolling orientation. Its physics step is in
// world/physics.cpp.
#include "world/levelobject.h"

#include "core/matrix.h"

#include <cmath>

namespace {

// m becomes rotation x m, as the matrix stack rotates its current matrix, for a
// coordinate axis (normalising it would change nothing).
void RotateAboutAxis(D3DMATRIX* m, float angle, float x, float y, float z) {
    D3DMATRIX rotation;
    Mat_RotationUnitAxis(&rotation, angle, x, y, z);
    Mat_Multiply(m, m, &rotation);
}

} // namespace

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
    Mat_Identity(&orientation);
    RotateAboutAxis(&orientation, -0.7853982f, 1.0f, 0.0f, 0.0f);
}

void CBall::Roll(CBall* ball, float dt) {
    D3DMATRIX rolled;
    Mat_Identity(&rolled);
    float s = dt / ball->radius;
    Vec3 w;
    Vec3_Scaled(&w, &ball->vel, s);
    RotateAboutAxis(&rolled, w.x, 0.0f, 1.0f, 0.0f);
    RotateAboutAxis(&rolled, -w.y, 1.0f, 0.0f, 0.0f);
    Mat_Multiply(&rolled, &rolled, &ball->orientation);
    ball->orientation = rolled;
}
