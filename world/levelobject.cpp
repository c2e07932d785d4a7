/*
 * Helpers shared by the level objects: handle labels, wall distance and planar polar coordinates.
 */
#include "world/levelobject.h"

#include "core/simmath.h"

#include <cstring>

void CHandle::SetName(const char* label) {
    std::strncpy(name, label, sizeof(name) - 1);
    // strncpy writes no NUL for labels of 15 characters or more.
    name[sizeof(name) - 1] = '\0';
}

float CWall::DistanceTo(Vec3 p) {
    Vec3 nearest;
    return ClosestPoint(p, 0.0f, &nearest);
}

float Object_ToPolar(const Vec3* p, const Vec3* center, float* length) {
    Vec3 d;
    Vec3_Diff(&d, p, center);
    d.z = 0.0f;
    *length = Vec3_Length(&d);
    return SimAtan2(d.y, d.x);
}
