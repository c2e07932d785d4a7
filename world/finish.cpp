// The finish circle: must hold its number of balls.
#include "world/levelobject.h"

#include <cmath>

CFinish::CFinish(const Vec3& finishCenter, float finishRadius, int required)
    : center(finishCenter), radius(finishRadius), ballsRequired(required) {
    handleCenter = CHandle{};
    handleRadius = CHandle{};
    handleCenter.SetName("center");
    handleRadius.SetName("radius");
    handleRadius.isScale = 1;
}

// Gap between length and the radius, so zero lies on the rim and not at the center: with radius 2,
// lengths of 1.5 and 2.5 both give 0.5.
float CFinish::DistanceTo(Vec3 p) {
    float length;
    Object_ToPolar(&p, &center, &length);
    return std::fabs(length - radius);
}
