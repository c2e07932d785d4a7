// The spring ("mushroom"): a round bumper that kicks balls away.
#include "world/levelobject.h"

#include <cmath>

CMushroom::CMushroom(const Vec3& springCenter, float springRadius, float springStrength)
    : center(springCenter), radius(springRadius), strength(springStrength) {
    handleCenter = CHandle{};
    handleRadius = CHandle{};
    handleCenter.SetName("center");
    handleRadius.SetName("radius");
    handleRadius.isScale = 1;
}

// Measured to the rim, not the centre, from inside and outside alike: with radius 2, a length of
// 0.5 gives 1.5 and 3 gives 1.
float CMushroom::DistanceTo(Vec3 p) {
    float length;
    Object_ToPolar(&p, &center, &length);
    return std::fabs(length - radius);
}
