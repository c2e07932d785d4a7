/*
 * Rounds editor positions and angles in place to the nearest multiple of their grid step, all
 * through one helper that the snap switch can turn off.
 */
#include "world/editorsnap.h"

#include <cmath>

int snap = 1;
float gSnapStep = 0.25f;
float gSnapAngleStep = 0.2617994f;
int gCursorSnap = 1;
float gPickRadius = 0.1f;

namespace {

void SnapTo(float* value, float step) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!snap || !(step > 0.0f))
        return;
    float half = *value < 0.0f ? -0.5f : 0.5f;
    *value = std::trunc(*value / step + half) * step;
}

} // namespace

void Editor_SnapPos(float* value) {
    SnapTo(value, gSnapStep);
}

void Editor_SnapAngle(float* angle) {
    SnapTo(angle, gSnapAngleStep);
}

void Editor_SnapVec3(Vec3* point) {
    Editor_SnapPos(&point->x);
    Editor_SnapPos(&point->y);
    Editor_SnapPos(&point->z);
}

void Editor_SetCursorSnap(int on) {
    gCursorSnap = on;
}
