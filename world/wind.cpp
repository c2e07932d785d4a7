// The wind field: pushes balls along a strip 2.0 wide, fading to nothing at its reach.
#include "world/levelobject.h"

#include "core/simmath.h"

#include <cmath>

CWind::CWind(const Vec3& windCenter, float windAngle, float windReach)
    : center(windCenter), angle(windAngle), reach(windReach) {
    if (reach == 0.0f)
        reach = 1.0f;
    Vec3_Set(&dir, SimCos(angle), SimSin(angle), 0.0f);
    handleCenter = CHandle{};
    handleDirection = CHandle{};
    handleCenter.SetName("center");
    handleDirection.SetName("direction");
}

int CWind::Push(const Vec3& p, Vec3* push, float ballRadius) const {
    Vec3 d;
    Vec3_Diff(&d, &p, &center);
    float along = Vec3_Dot(&dir, &d);
    if (!(along >= 0.0f && along < reach))
        return 0;
    Vec3 across = {dir.y, -dir.x, dir.z};
    float aside = std::fabs(Vec3_Dot(&d, &across));
    // The ball counts while it overlaps the strip.
    if (!(aside - ballRadius < 1.0f))
        return 0;
    float strength = reach - Vec3_Length(&d);
    if (!(strength > 0.0f))
        return 0;
    Vec3 unit = dir;
    Vec3_Normalize(&unit);
    Vec3_Scaled(push, &unit, strength);
    return 1;
}
